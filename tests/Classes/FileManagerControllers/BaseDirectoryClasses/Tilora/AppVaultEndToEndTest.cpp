/*
 * Drives the App Vault through a user's whole path. It opens the file browser, taps the browser's
 * vault toolbar button to present the vault modally, and fills the vault through the chooser. It
 * then launches and rearranges applications in the launcher grid, removes one with its close box,
 * and closes the vault. The helpers look up the presented navigation controller, launcher and grid
 * afresh on each call, so every lookup reflects the current screen. Time moves only through
 * driver().advance, so each step advances by the named animation durations before it asserts. A
 * real home-screen process answers the helper messages and reports which icons it shows.
 */
#include "tests/Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppVaultTestFixture.h"

#include "Classes/Common/FileManager.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/DirectoryManagerController.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppCell.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/VaultSelectViewController.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/VaultViewController.h"
#include "platform/core/DeviceIdentifier.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "tests/Classes/SnapshotForViewing.h"

namespace {

// The whole way through, as a user goes it: the vault browser's App Vault button, the "All
// Applications" chooser, the launcher and its editing mode, with a real home screen running
// the helper in another process.
class AppVaultEndToEndTest : public AppVaultTest {
protected:
    // The base setup runs first so the paths point into the temporary folder before
    // FileManager::remove runs. The main-menu first-start flag is cleared so no tutorial covers
    // the browser.
    void SetUp() override
    {
        AppVaultTest::SetUp();
        DeviceIdentifier::setOverride("0123456789abcdef0123456789abcdef01234567");
        FileManager::remove();
        TouchSequenceHelper::setIsFirstStartMainMenu(false);
    }

    // The browser and window are released before FileManager::remove and the base teardown, which
    // ends the home screen and resets the paths they were built on.
    void TearDown() override
    {
        browser.reset();
        window.reset();
        FileManager::remove();
        AppVaultTest::TearDown();
    }

    // The browser sits in a navigation controller with its toolbar shown, because the vault button
    // lives on that toolbar. runPending lets the first layout happen before anything is tapped.
    void showBrowser()
    {
        browser = std::make_shared<DirectoryManagerController>(FileManager::getRootDirectory());
        auto navigation = std::make_shared<NavigationController>(browser);
        navigation->navigationBar()->setBarStyle(BarStyle::Black);
        navigation->toolbar()->setBarStyle(BarStyle::Black);
        navigation->setToolbarHidden(false);
        window->setRootViewController(navigation);
        driver().runPending();
    }

    // The vault button is found by its image. After the tap, the clock advances through the modal
    // transition and the launcher's fade-in. FAIL returns only from this helper, so the test
    // checks appVault() afterwards.
    void tapVaultButton()
    {
        for (auto& item : browser->toolbarItems()) {
            if (item->image() == Image::named("vault.png")) {
                driver().tap(*browser->navigationController()->toolbar()->viewForItem(item.get()));
                driver().advance(ViewController::modalTransitionDuration + TiloraViewController::fadeInDuration);
                return;
            }
        }
        FAIL() << "no App Vault button";
    }

    // This is null when nothing is presented or the presented controller is not a navigation
    // controller, which is how the test tells whether the vault is open.
    std::shared_ptr<NavigationController> appVault() const
    {
        return std::dynamic_pointer_cast<NavigationController>(browser->presentedViewController());
    }

    // The static_cast relies on the launcher being the root of the vault's navigation stack and on
    // appVault() being non-null.
    VaultViewController& vault() const { return static_cast<VaultViewController&>(*appVault()->viewControllers().front()); }
    TiloraView& grid() const { return *vault().launcherView(); }

    // Every page is searched, so an item is still found after it moves to another page. On a miss,
    // it records a failure and returns the first item of the first page so the test can go on.
    TiloraItem& item(const std::string& appId) const
    {
        for (auto& page : grid().pages())
            for (auto& candidate : page)
                if (candidate->appId() == appId)
                    return *candidate;
        ADD_FAILURE() << "no item " << appId;
        return *grid().pages().front().front();
    }

    // In this test the right view opens the chooser, confirms it and ends editing, and the left
    // view closes the vault.
    void tapBarButton(bool right)
    {
        auto bar = appVault()->navigationBar();
        driver().tap(right ? *bar->rightView() : *bar->leftView());
    }

    // The touch stays down past the scroll view's content delay plus the grid's hold interval,
    // with 0.01 s spare, so the grid enters editing with the finger still on the item.
    void hold(const std::string& appId)
    {
        driver().touchDown(TestDriver::screenPoint(item(appId)));
        driver().advance(ScrollView::contentTouchDelay + TiloraView::holdInterval + 0.01);
    }

    QPointF gridPoint(double x, double y) const { return TestDriver::screenPoint(grid(), QPointF(x, y)); }

    std::shared_ptr<DirectoryManagerController> browser;
};

}

TEST_F(AppVaultEndToEndTest, applicationsMoveIntoTheVaultLaunchMoveBetweenPagesAndComeBack)
{
    install({ "Alpha", "Beta", "Cherry" });
    startHomeScreen();
    const auto alpha = identifier("Alpha");
    const auto cherry = identifier("Cherry");
    showBrowser();
    tapVaultButton();
    ASSERT_TRUE(appVault()) << "the App Vault opens when the helper lists applications";
    // An empty vault still shows one page, with no items on it.
    EXPECT_EQ(layoutOf(grid()), Layout { {} });

    // Into the vault through the chooser.
    tapBarButton(true);
    driver().advance(NavigationController::transitionDuration);
    auto chooser = std::dynamic_pointer_cast<VaultSelectViewController>(appVault()->topViewController());
    ASSERT_TRUE(chooser);
    // Every toggle reloads the table: each row is looked up afresh.
    auto toggle = [&](const std::string& appId) {
        for (auto& cell : chooser->tableView()->visibleCells()) {
            auto row = std::static_pointer_cast<AppCell>(cell);
            if (row->applicationId() == appId) {
                // The row's accessory view is what the user taps to add or remove that
                // application.
                driver().tap(*row->accessoryView());
                return;
            }
        }
        ADD_FAILURE() << "no row for " << appId;
    };
    toggle(alpha);
    toggle(cherry);
    // Small icons arrive from worker threads, so the main loop runs for up to 10 seconds until no
    // visible row has a null image.
    EXPECT_TRUE(waitFor([&]() -> bool {
        for (auto& cell : chooser->tableView()->visibleCells()) {
            if (std::static_pointer_cast<AppCell>(cell)->appIcomImageView()->image().isNull())
                return false;
        }
        return true;
    })) << "every row shows its small icon";
    saveSnapshotForViewing(driver(), "app-vault-chooser");
    tapBarButton(true);
    // Confirming the chooser pops back to the launcher, and changesLayoutDuration lets the grid
    // settle on the new items.
    driver().advance(NavigationController::transitionDuration + VaultViewController::changesLayoutDuration);
    EXPECT_EQ(appVault()->topViewController().get(), &vault());
    EXPECT_EQ(layoutOf(grid()), (Layout { { alpha, cherry } }));
    EXPECT_FALSE(isVisibleOnHomeScreen(alpha));
    EXPECT_FALSE(isVisibleOnHomeScreen(cherry));
    // Beta was never chosen, so only it stays on the home screen.
    EXPECT_TRUE(isVisibleOnHomeScreen(identifier("Beta")));
    waitFor([&]() -> bool { return !item(alpha).itemImage()->image().isNull() && !item(cherry).itemImage()->image().isNull(); });
    driver().advance(TiloraItem::iconFadeDuration);
    saveSnapshotForViewing(driver(), "app-vault");

    // Launched from the launcher.
    driver().tap(item(cherry));
    EXPECT_EQ(homeScreen().command("front"), cherry);

    // Alpha to the next page: held, carried to the right edge, put down in the first slot there.
    hold(alpha);
    EXPECT_TRUE(grid().isEditing());
    // The drag reaches x = 315, near the grid's right edge. It waits there for the page-turn
    // interval plus the scroll animation so the grid turns to a new page, then drops at (40, 55),
    // the first slot.
    driver().touchMove(gridPoint(160, 200));
    driver().touchMove(gridPoint(315, 200));
    driver().advance(TiloraView::pageTurnInterval + ScrollView::scrollAnimationDuration);
    driver().touchMove(gridPoint(40, 55));
    driver().touchUp(gridPoint(40, 55));
    driver().advance(TiloraView::layoutDuration);
    saveSnapshotForViewing(driver(), "app-vault-editing");
    tapBarButton(true);
    // The list is saved when editing ends. Cherry stays alone on page one, and Alpha now fills
    // page two.
    EXPECT_EQ(savedLayout(), (Layout { { cherry }, { alpha } }));

    // Cherry out of the vault with its close box: its icon returns.
    driver().tapAt(TestDriver::screenPoint(*grid().pageControl(), QPointF(20, 15)));
    driver().advance(ScrollView::scrollAnimationDuration);
    hold(cherry);
    // Releasing in place leaves the grid in editing mode without moving Cherry, so its close box
    // can be tapped.
    driver().touchUp(TestDriver::screenPoint(item(cherry)));
    driver().advance(TiloraView::layoutDuration);
    driver().tap(*item(cherry).closeButton());
    ASSERT_TRUE(driver().pressAlertButton("Yes"));
    tapBarButton(true);
    // Cherry's page is now empty and is not saved, so Alpha's page is the only one left.
    EXPECT_EQ(savedLayout(), (Layout { { alpha } }));
    EXPECT_TRUE(isVisibleOnHomeScreen(cherry));
    EXPECT_FALSE(isVisibleOnHomeScreen(alpha));

    tapBarButton(false);
    driver().advance(ViewController::modalTransitionDuration);
    EXPECT_FALSE(appVault()) << "Close goes back to the browser";
}
