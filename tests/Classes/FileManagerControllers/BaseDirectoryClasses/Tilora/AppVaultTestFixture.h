#pragma once

// The App Vault's screens in a temporary world of their own: home, shared caches and runtime
// folders, the bundle resources, a key window, the manual clock and a helper client of the
// test's own (setHelperClient). With startHomeScreen() a real `homescreen` with the helper
// loaded answers over the runtime folder; without it every helper message answers nil.

#include "Classes/Common/Constants.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppsDataCache.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/HelperClient.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraItem.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraPageControl.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraScrollView.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraView.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ButtonPanel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/HomeScreenProcess.h"
#include "tests/support/TestBundles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class AppVaultTest : public ::testing::Test {
protected:
    using Identifiers = std::vector<std::string>;
    using Layout = std::vector<Identifiers>;

    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        Paths::setHomeDirectory(path("home"));
        Paths::setSharedCachesDirectory(path("caches"));
        Paths::setRuntimeDirectory(path("run"));
        if (const char* source = std::getenv("QUELVARIN_SOURCE_DIR"))
            Paths::setResourcesDirectory(std::string(source) + "/Resources");
        LocalizedStrings::reload();
        TouchSequenceHelper::remove();
        // Most tests are about later visits: the tutorial has been seen.
        TouchSequenceHelper::setIsFirstStartAppVault(false);
        FileSystem::createDirectory(applications());
        setHelperClient(std::make_shared<AppsDataCache>());
        m_driver = std::make_unique<TestDriver>();
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        ButtonPanel::dismissAllWithoutReports();
        window.reset();
        m_driver.reset();
        setHelperClient(nullptr);
        if (m_homeScreen) {
            EXPECT_EQ(m_homeScreen->finish(), 0) << "the home screen ends cleanly";
        }
        TouchSequenceHelper::remove();
        Paths::setSharedCachesDirectory({});
        Paths::setRuntimeDirectory({});
    }

    std::string path(const std::string& name) const { return m_folder.filePath(QString::fromStdString(name)).toStdString(); }
    std::string applications() const { return path("Applications"); }
    static std::string hiddenVaultListPath() { return cstrHiddenPath(); }

    // Installs applications named "<Name>" with identifier "com.example.<name in lower case>"
    // and a 57-pixel icon and a 29-pixel small icon.
    void install(const Identifiers& names)
    {
        for (auto& name : names) {
            writeTestBundle(applications(), { .identifier = identifier(name), .displayName = name,
                                                .icons = { { "Icon.png", { 57, 57 } }, { "Icon-Small.png", { 29, 29 } } } });
        }
    }

    static std::string identifier(const std::string& name)
    {
        return "com.example." + QString::fromStdString(name).toLower().toStdString();
    }

    HomeScreenProcess& startHomeScreen()
    {
        m_homeScreen = std::make_unique<HomeScreenProcess>(
            HomeScreenProcess::Options { QV_HOMESCREEN_PROGRAM, QV_HELPER_FOLDER, applications(), path("caches"), path("run") });
        EXPECT_TRUE(m_homeScreen->start()) << "the home screen came up";
        return *m_homeScreen;
    }

    HomeScreenProcess& homeScreen() { return *m_homeScreen; }

    // A hidden-vault list as the launcher writes it.
    static Value hiddenVaultList(const Layout& layout)
    {
        Value::Array pages;
        for (auto& page : layout) {
            Value::Array items;
            for (auto& appId : page)
                items.push_back(Value(Value::Dictionary { { "appId", appId } }));
            pages.push_back(std::move(items));
        }
        return Value(std::move(pages));
    }

    static void writeHiddenVaultList(const Layout& layout) { ASSERT_TRUE(PropertyList::writeFile(hiddenVaultListPath(), hiddenVaultList(layout))); }

    static TiloraView::Pages pagesOf(const Layout& layout)
    {
        TiloraView::Pages pages;
        for (auto& identifiers : layout) {
            TiloraView::Page page;
            for (auto& appId : identifiers)
                page.push_back(std::make_shared<TiloraItem>(appId));
            pages.push_back(page);
        }
        return pages;
    }

    // The list as saved; "<unreadable>" as the only page when there is none to read.
    static Layout savedLayout()
    {
        auto list = PropertyList::readFile(hiddenVaultListPath());
        if (!list || !list->asArray())
            return { { "<unreadable>" } };
        Layout layout;
        for (auto& page : *list->asArray()) {
            Identifiers items;
            if (auto entries = page.asArray()) {
                for (auto& item : *entries)
                    items.push_back(item.stringFor("appId"));
            }
            layout.push_back(items);
        }
        return layout;
    }

    static Layout layoutOf(TiloraView& grid)
    {
        Layout layout;
        for (auto& page : grid.pages()) {
            Identifiers items;
            for (auto& item : page)
                items.push_back(item->appId());
            layout.push_back(items);
        }
        return layout;
    }

    // Identifiers of the home screen's visible icons.
    Identifiers visibleIcons()
    {
        Identifiers result;
        for (auto& word : QString::fromStdString(m_homeScreen->command("visible")).split(' ', Qt::SkipEmptyParts))
            result.push_back(word.toStdString());
        return result;
    }

    bool isVisibleOnHomeScreen(const std::string& appId)
    {
        auto icons = visibleIcons();
        return std::find(icons.begin(), icons.end(), appId) != icons.end();
    }

    // Runs the main loop until the icons requested on worker threads have been handed over.
    static bool waitFor(const std::function<bool()>& done) { return RunLoop::runUntil(done, 10.0); }

    TestDriver& driver() { return *m_driver; }

    std::shared_ptr<Window> window;

private:
    QTemporaryDir m_folder;
    std::unique_ptr<TestDriver> m_driver;
    std::unique_ptr<HomeScreenProcess> m_homeScreen;
};
