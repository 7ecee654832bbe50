#pragma once

// The movie-list application over a temporary app home: a fresh media library (its work
// queue stopped until the list appears), the test driver on the manual clock, and helpers to
// put files into Documents and start the application as its main does.

#include "Pellucine/PLNXMovieListViewController.h"
#include "Pellucine/PLNXMovieTableViewCell.h"
#include "Pellucine/PellucineAppDelegate.h"
#include "tests/MediaLibrary/MediaLibraryFixture.h"
#include "tests/support/MediaFixtures.h"

#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include <fstream>

class PellucineFixture : public MediaLibraryFixture {
protected:
    void SetUp() override
    {
        MediaLibraryFixture::SetUp();
        if (const char* source = std::getenv("QUELVARIN_SOURCE_DIR"))
            Paths::setResourcesDirectory(std::string(source) + "/Resources");
        Image::clearNamedCache();
        m_driver = std::make_unique<TestDriver>();
    }

    void TearDown() override
    {
        if (delegate)
            delegate->applicationWillTerminate(Application::shared());
        delegate.reset();
        m_driver.reset();
        MediaLibraryFixture::TearDown();
    }

    TestDriver& driver() { return *m_driver; }

    // A small two-second clip of one colour in Documents.
    std::string clip(const std::string& name, const std::string& colour = "red", int width = 160, int height = 120)
    {
        std::string path = FileSystem::join(Paths::documentsDirectory(), name);
        EXPECT_TRUE(makeTestVideo(path, { colour }, 2.0, width, height)) << path;
        return path;
    }

    std::string textFile(const std::string& name)
    {
        std::string path = FileSystem::join(Paths::documentsDirectory(), name);
        std::ofstream(path) << "not a video\n";
        return path;
    }

    // Launches as the program does: launching finished (with the options), then active.
    void launch(const LaunchOptions& options = {})
    {
        delegate = PellucineAppDelegate::createWithMainInterface();
        Application::shared().setDelegate(delegate);
        delegate->applicationDidFinishLaunchingWithOptions(Application::shared(), options);
        becomeActive();
    }

    // The application becomes active again, and its scan runs to its end.
    void becomeActive()
    {
        delegate->applicationDidBecomeActive(Application::shared());
        waitForScan();
    }

    // A scan of Documents run to its end, as at an activation.
    void scan()
    {
        delegate->updateMediaLibrary();
        waitForScan();
    }

    void waitForScan()
    {
        EXPECT_TRUE(RunLoop::runUntil([&] { return !delegate->isScanning(); }, 120)) << "the scan ends";
        driver().advance(1.0);
    }

    std::shared_ptr<PLNXMovieListViewController> list() const { return delegate->movieListViewController(); }
    std::shared_ptr<NavigationController> navigation() const { return delegate->navigationController(); }
    TableView& table() const { return *list()->tableView(); }

    // A tap on a button of the navigation bar: the top screen's left or right item.
    void tapBarItem(const std::shared_ptr<BarButtonItem>& item)
    {
        auto bar = navigation()->navigationBar();
        auto view = item == navigation()->topViewController()->navigationItem()->leftBarButtonItem() ? bar->leftView() : bar->rightView();
        ASSERT_TRUE(view);
        driver().tap(*view);
        driver().advance(1.0);
    }

    std::shared_ptr<PLNXMovieTableViewCell> cellAt(int row) const
    {
        return std::dynamic_pointer_cast<PLNXMovieTableViewCell>(table().cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
    }

    std::vector<std::string> shownTitles() const
    {
        std::vector<std::string> titles;
        for (int row = 0; row < table().numberOfRowsInSection(0); ++row) {
            if (auto cell = cellAt(row))
                titles.push_back(cell->titleLabel()->text());
        }
        return titles;
    }

    std::shared_ptr<PellucineAppDelegate> delegate;

private:
    std::unique_ptr<TestDriver> m_driver;
};
