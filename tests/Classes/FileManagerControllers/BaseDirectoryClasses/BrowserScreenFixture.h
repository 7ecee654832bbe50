#pragma once

// The vault browser as the application shows it, for tests of the screens it opens: the root
// browser in a navigation controller with black bars and the toolbar on, in the key window,
// over a vault in a temporary home. Items are opened by tapping their list rows.

#include "tests/Classes/Common/VaultTestFixture.h"

#include "Classes/CustomUI/DMListControl.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/DirectoryManagerController.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/ui/ButtonPanel.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <memory>

class BrowserScreenTest : public VaultTest {
protected:
    void SetUp() override
    {
        VaultTest::SetUp();
        // No home-screen helper answers in this folder.
        Paths::setRuntimeDirectory(FileSystem::join(home(), "run"));
        if (const char* source = std::getenv("QUELVARIN_SOURCE_DIR"))
            Paths::setResourcesDirectory(std::string(source) + "/Resources");
        LocalizedStrings::reload();
        // The welcome has been seen.
        TouchSequenceHelper::setIsFirstStartMainMenu(false);
        m_driver = std::make_unique<TestDriver>();
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        ButtonPanel::dismissAllWithoutReports();
        window.reset();
        navigation.reset();
        m_driver.reset();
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

    std::shared_ptr<DirectoryManagerController> topBrowser() const
    {
        return std::dynamic_pointer_cast<DirectoryManagerController>(navigation->topViewController());
    }

    // Taps the list row of an item of the browser on top, then lets the push finish.
    void tapItem(const std::shared_ptr<BaseEntity>& item)
    {
        auto browser = topBrowser();
        ASSERT_TRUE(browser) << "no browser on top";
        const auto& rows = browser->filteredItems();
        auto at = std::find(rows.begin(), rows.end(), item);
        ASSERT_NE(at, rows.end()) << item->name() << " is not listed";
        const auto row = IndexPath::forRow(int(at - rows.begin()), 0);
        auto table = browser->listControl()->tblContent();
        table->scrollToRowAtIndexPath(row, TableViewScrollPosition::Middle, false);
        driver().runPending();
        auto cell = table->cellForRowAtIndexPath(row);
        ASSERT_TRUE(cell) << item->name();
        driver().tap(*cell);
        driver().advance(1.0);
    }

    // From the root, into the folder, to the item.
    void openFromRoot(const std::shared_ptr<Directory>& folder, const std::shared_ptr<BaseEntity>& item)
    {
        showRoot();
        tapItem(folder);
        tapItem(item);
    }

    template<typename Screen>
    std::shared_ptr<Screen> top() const
    {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }

    TestDriver& driver() { return *m_driver; }

    std::shared_ptr<Window> window;
    std::shared_ptr<NavigationController> navigation;

private:
    std::unique_ptr<TestDriver> m_driver;
};
