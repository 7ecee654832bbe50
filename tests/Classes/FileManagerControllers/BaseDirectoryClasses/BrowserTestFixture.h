#pragma once

// The browser tests' vault and screen: a vault in a temporary home shown as the application
// shows it, and taps on the browser's real buttons.

#include "tests/Classes/Common/FileImporting/ImportTestFixture.h"
#include "tests/Classes/Common/VaultTestFixture.h"
#include "tests/Classes/SnapshotForViewing.h"

#include "Classes/CustomUI/DMListControl.h"
#include "Classes/CustomUI/DMThumbnailControl.h"
#include "Classes/CustomUI/ScrollViewContent.h"
#include "Classes/CustomUI/SelectableThumbView.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/DirectoryManagerController.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/StringFormat.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/ButtonPanel.h"


// A vault in a temporary home shown as the application shows it: the root browser in a
// navigation controller with black bars and the toolbar on, in the key window.
class BrowserTest : public VaultTest {
protected:
    void SetUp() override
    {
        VaultTest::SetUp();
        // No home-screen helper answers in this folder.
        Paths::setRuntimeDirectory(FileSystem::join(home(), "run"));
        if (const char* source = std::getenv("QUELVARIN_SOURCE_DIR"))
            Paths::setResourcesDirectory(std::string(source) + "/Resources");
        LocalizedStrings::reload();
        TouchSequenceHelper::remove();
        // Most tests are about later visits: the welcome has been seen.
        TouchSequenceHelper::setIsFirstStartMainMenu(false);
        m_driver = std::make_unique<TestDriver>();
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        // The loading overlay and the importers find the window through the application.
        Application::shared().setDelegate(std::make_shared<WindowDelegate>(window));
    }

    void TearDown() override
    {
        ButtonPanel::dismissAllWithoutReports();
        Utils::hideLoadingView();
        Application::shared().setDelegate(nullptr);
        window.reset();
        navigation.reset();
        m_driver.reset();
        TouchSequenceHelper::remove();
        Paths::setRuntimeDirectory({});
        VaultTest::TearDown();
    }

    std::shared_ptr<DirectoryManagerController> showRoot()
    {
        auto root = std::make_shared<DirectoryManagerController>(FileManager::getRootDirectory());
        navigation = std::make_shared<NavigationController>(root);
        navigation->navigationBar()->setBarStyle(BarStyle::Black);
        navigation->toolbar()->setBarStyle(BarStyle::Black);
        navigation->setToolbarHidden(false);
        window->setRootViewController(navigation);
        driver().runPending();
        return root;
    }

    std::shared_ptr<DirectoryManagerController> open(const std::shared_ptr<Directory>& folder)
    {
        auto top = std::static_pointer_cast<DirectoryManagerController>(navigation->topViewController());
        top->openDirectory(folder);
        driver().advance(1.0);
        return std::static_pointer_cast<DirectoryManagerController>(navigation->topViewController());
    }

    // The toolbar's items without the spaces between them, by image name or system item.
    static std::vector<std::string> tools(DirectoryManagerController& browser)
    {
        std::vector<std::string> names;
        for (const auto& item : browser.toolbarItems()) {
            if (item->isFlexibleSpace())
                continue;
            names.push_back(toolName(*item));
        }
        return names;
    }

    static void press(DirectoryManagerController& browser, size_t toolIndex)
    {
        size_t seen = 0;
        for (const auto& item : browser.toolbarItems()) {
            if (item->isFlexibleSpace())
                continue;
            if (seen++ == toolIndex) {
                item->press();
                return;
            }
        }
        FAIL() << "no tool " << toolIndex;
    }

    // Taps on the real buttons: the toolbar tool of that name, the manage button, the right
    // bar button (Done while selecting), a system button of a sheet's bar, a table row.
    void tapTool(DirectoryManagerController& browser, const std::string& name)
    {
        for (const auto& item : browser.toolbarItems()) {
            if (item->isFlexibleSpace() || toolName(*item) != name)
                continue;
            auto shown = navigation->toolbar()->viewForItem(item.get());
            ASSERT_TRUE(shown) << name << " is not on the toolbar";
            driver().tap(*shown);
            return;
        }
        FAIL() << "no tool " << name;
    }

    void tapManageButton(DirectoryManagerController& browser)
    {
        auto button = browser.navigationItem()->rightBarButtonItem();
        ASSERT_TRUE(button && button->customView());
        driver().tap(*button->customView());
        driver().advance(1.0);
    }

    void tapRightBarButton(DirectoryManagerController& browser)
    {
        ASSERT_EQ(navigation->topViewController().get(), &browser);
        auto shown = navigation->navigationBar()->rightView();
        ASSERT_TRUE(shown);
        driver().tap(*shown);
    }

    void tapSheetBarButton(const std::shared_ptr<View>& sheetView, BarButtonSystemItem systemItem)
    {
        for (const auto& part : sheetView->subviews()) {
            auto bar = std::dynamic_pointer_cast<Toolbar>(part);
            if (!bar)
                continue;
            for (const auto& item : bar->items()) {
                if (item->systemItem() == systemItem) {
                    driver().tap(*bar->viewForItem(item.get()));
                    return;
                }
            }
        }
        FAIL() << "the sheet has no such button";
    }

    void tapRow(TableView& table, int row)
    {
        table.scrollToRowAtIndexPath(IndexPath::forRow(row, 0), TableViewScrollPosition::None, false);
        driver().runPending();
        auto cell = table.cellForRowAtIndexPath(IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell) << "row " << row;
        driver().tap(*cell);
        driver().runPending();
    }

    // The list row of an item the browser shows.
    void tapItem(DirectoryManagerController& browser, const std::shared_ptr<BaseEntity>& item)
    {
        const auto& shown = browser.filteredItems();
        auto at = std::find(shown.begin(), shown.end(), item);
        ASSERT_NE(at, shown.end()) << item->name() << " is not shown";
        tapRow(*browser.listControl()->tblContent(), int(at - shown.begin()));
    }

    static std::string toolName(const BarButtonItem& item)
    {
        if (item.systemItem() == BarButtonSystemItem::Trash)
            return "trash";
        for (const char* name : { "eye", "folder", "magnify", "finger", "vault", "email", "move" }) {
            if (item.image() == Image::named(std::string(name) + ".png"))
                return name;
        }
        return "?";
    }

    TestDriver& driver() { return *m_driver; }

    std::shared_ptr<Window> window;
    std::shared_ptr<NavigationController> navigation;

private:
    std::unique_ptr<TestDriver> m_driver;
};
