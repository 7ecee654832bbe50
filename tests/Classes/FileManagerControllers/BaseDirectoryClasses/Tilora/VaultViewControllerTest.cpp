/*
 * Tests the App Vault screen and the general launcher it builds on, inside a simulated window
 * where a test driver advances time and delivers touches and device turns. Most tests install
 * applications, start the home-screen helper, write a saved hidden-vault list and then open the
 * vault over a fresh presenter, so the grid is loaded from that list. The tests cover how the list
 * is read and written back, icon loading and taps, editing with the Done button, the first-run
 * tutorial, and how the vault and the launcher answer device turns. Grid items are found by their
 * application identifier.
 */
#include "tests/Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppVaultTestFixture.h"
#include "tests/Classes/SnapshotForViewing.h"

#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/VaultSelectViewController.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/VaultViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

namespace {

// The App Vault presented as the browser presents it, over a home screen running the helper.
class VaultViewControllerTest : public AppVaultTest {
protected:
    // Releases the vault, its navigation controller and the presenter before the base fixture's
    // own teardown runs.
    void TearDown() override
    {
        vault.reset();
        navigation.reset();
        presenter.reset();
        AppVaultTest::TearDown();
    }

    // Replaces any earlier presentation with a new presenter as the window's root, then wraps a
    // new vault in a navigation controller and presents it animated. Advancing by the modal
    // transition plus the launcher's fade-in lets the grid reach full alpha before the test looks
    // at it. It may be called several times in one test; the tutorial test opens the vault three
    // times.
    VaultViewController& openAppVault()
    {
        // Dismissing without animation first keeps a repeated call from presenting on top of a
        // screen that is still shown.
        if (presenter && presenter->presentedViewController())
            presenter->dismissViewControllerAnimated(false);
        presenter = std::make_shared<ViewController>();
        window->setRootViewController(presenter);
        vault = std::make_shared<VaultViewController>();
        navigation = std::make_shared<NavigationController>(vault);
        presenter->presentViewController(navigation, true);
        driver().advance(ViewController::modalTransitionDuration + TiloraViewController::fadeInDuration);
        return *vault;
    }

    // Only valid once openAppVault has set the vault, because it dereferences the vault's launcher
    // view.
    TiloraView& grid() { return *vault->launcherView(); }

    // Scans the pages in order and returns the first item with a matching identifier, or null when
    // none has it. When the same application sits on two pages, the earlier page's item wins.
    std::shared_ptr<TiloraItem> item(const std::string& appId)
    {
        for (auto& page : grid().pages())
            for (auto& candidate : page)
                if (candidate->appId() == appId)
                    return candidate;
        return nullptr;
    }

    std::shared_ptr<ViewController> presenter;
    std::shared_ptr<VaultViewController> vault;
    std::shared_ptr<NavigationController> navigation;
};

// Builds count identifiers made of the prefix and an index, so many("a", 3) gives a0, a1 and a2. A
// count of zero or less gives an empty list.
std::vector<std::string> many(const std::string& prefix, int count)
{
    std::vector<std::string> identifiers;
    for (int i = 0; i < count; ++i)
        identifiers.push_back(prefix + std::to_string(i));
    return identifiers;
}

}

// savedLauncherItems keeps the page structure of the saved list but drops entries it cannot use.
// In the last case the first page holds only unusable entries and becomes an empty page, the bare
// "page" string is dropped without leaving a page, and the page holding cherry survives. With no
// file, an empty list or a file that is not a list, the result is one empty page.
TEST_F(VaultViewControllerTest, savedPagesKeepTheirShapeWithoutApplicationsNoLongerListed)
{
    install({ "Alpha", "Cherry" });
    startHomeScreen();
    const auto alpha = identifier("Alpha");
    const auto cherry = identifier("Cherry");
    struct Case {
        const char* name;
        std::optional<Value> file;
        Layout pages;
    };
    auto list = [](const Layout& layout) { return hiddenVaultList(layout); };
    const Case cases[] = {
        { "an uninstalled application and an empty page", list({ { alpha, "com.example.beta" }, {}, { cherry } }), { { alpha }, {}, { cherry } } },
        { "no file", std::nullopt, { {} } },
        { "an empty list", list({}), { {} } },
        { "a file that is no list", Value(Value::Dictionary { { "appId", alpha } }), { {} } },
        { "items of the wrong kind", Value(Value::Array { Value::Array { "x", Value::Dictionary { { "appId", 3 } } }, "page", list({ { cherry } }).asArray()->front() }),
            { {}, { cherry } } },
    };
    // One screen serves every case, so each savedLauncherItems call must read the file as it is
    // now.
    auto screen = std::make_shared<VaultViewController>();
    for (auto& c : cases) {
        // Removing the file first means the "no file" case really has none, and no case sees the
        // file written for the one before.
        FileSystem::removeItem(hiddenVaultListPath());
        if (c.file) {
            ASSERT_TRUE(PropertyList::writeFile(hiddenVaultListPath(), *c.file)) << c.name;
        }
        Layout found;
        // Each page is turned back into identifiers, so an empty page is kept as an empty entry
        // rather than vanishing.
        for (auto& page : screen->savedLauncherItems()) {
            Identifiers identifiers;
            for (auto& each : page)
                identifiers.push_back(each->appId());
            found.push_back(identifiers);
        }
        EXPECT_EQ(found, c.pages) << c.name;
    }
}

TEST_F(VaultViewControllerTest, iconsComeFromTheHelperAndOneTapOpensOneApplication)
{
    install({ "Alpha", "Cherry" });
    startHomeScreen();
    writeHiddenVaultList({ { identifier("Alpha"), identifier("Cherry") } });
    openAppVault();
    EXPECT_EQ(vault->title(), "App Vault");
    EXPECT_DOUBLE_EQ(grid().alpha(), 1.0) << "faded in";
    EXPECT_TRUE(grid().pageControl()->isHidden()) << "one page: no dots";
    auto alpha = item(identifier("Alpha"));
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->nameLabel()->text(), "Alpha");
    // The spinner stopping is the sign that the helper has delivered the icon, which then has the
    // 57 by 57 size.
    ASSERT_TRUE(waitFor([&] { return !alpha->scrollingWheel()->isAnimating(); })) << "the icon arrived";
    EXPECT_EQ(alpha->itemImage()->image().size(), QSizeF(57, 57));
    driver().advance(TiloraItem::iconFadeDuration);
    // After the fade duration the placeholder is fully transparent, leaving only the real icon
    // visible.
    EXPECT_DOUBLE_EQ(alpha->itemPlace()->alpha(), 0.0);

    // A second item of the same application takes the icon from the cache at once.
    auto again = std::make_shared<TiloraItem>(identifier("Alpha"));
    again->setFrame(QRectF(0, 0, 80, 90));
    again->layoutItem();
    // No spinner right after layout shows that the icon came from the cache and not from a new
    // request to the helper.
    EXPECT_FALSE(again->scrollingWheel()->isAnimating());

    driver().tap(*alpha);
    // The first tap asks the helper to bring Alpha to the front and marks the vault as having a
    // selection; the second tap is ignored.
    EXPECT_EQ(homeScreen().command("front"), identifier("Alpha"));
    EXPECT_TRUE(vault->isItemSelected());
    driver().tap(*item(identifier("Cherry")));
    EXPECT_EQ(homeScreen().command("front"), identifier("Alpha")) << "one application per App Vault screen";
}

// Hiding an application appends it to the last page, even when an earlier page has room, and
// starts a new page once the last one holds 16. Unhiding removes every copy of the identifier and
// drops the pages left empty, except that the only page stays as an empty page.
TEST_F(VaultViewControllerTest, chosenApplicationsGoToTheLastPageAndRemovedOnesTakeEmptyPagesWithThem)
{
    openAppVault();
    struct Case {
        const char* name;
        Layout before;
        std::function<void(VaultViewController&)> change;
        Layout after;
    };
    const Case cases[] = {
        { "the 17th application starts a page", { many("a", 16) }, [](auto& screen) { screen.hideAppWithAppId("new"); },
            { many("a", 16), { "new" } } },
        { "the last page has room, an earlier one too", { { "a" }, { "b" } }, [](auto& screen) { screen.hideAppWithAppId("new"); },
            { { "a" }, { "b", "new" } } },
        { "no page at all", {}, [](auto& screen) { screen.hideAppWithAppId("new"); }, { { "new" } } },
        { "the only application", { { "a" } }, [](auto& screen) { screen.unhideAppWithAppId("a"); }, { {} } },
        { "the last application of one of several pages", { { "a" }, { "b" }, { "c" } }, [](auto& screen) { screen.unhideAppWithAppId("b"); },
            { { "a" }, { "c" } } },
        { "an application on two pages", { { "a", "b" }, { "b" } }, [](auto& screen) { screen.unhideAppWithAppId("b"); }, { { "a" } } },
    };
    for (auto& c : cases) {
        // Replaces the grid's content with items built from the identifiers, without writing the
        // saved list.
        grid().setPages(pagesOf(c.before));
        // The items shown before the change are kept so the test can check that removed ones are
        // detached from the view tree.
        std::vector<std::shared_ptr<TiloraItem>> before;
        for (auto& page : grid().pages())
            before.insert(before.end(), page.begin(), page.end());
        c.change(*vault);
        EXPECT_EQ(layoutOf(grid()), c.after) << c.name;
        for (auto& gone : before) {
            if (!item(gone->appId())) {
                EXPECT_FALSE(gone->superview()) << c.name << ": a shown application leaves the grid";
            }
        }
        // finishChanges writes the grid's layout, so reading the saved list back must give the
        // same pages.
        vault->finishChanges();
        EXPECT_EQ(savedLayout(), c.after) << c.name;
        // Only after the change animation are all items, new ones included, subviews of the pages
        // scroll view.
        driver().advance(VaultViewController::changesLayoutDuration);
        for (auto& page : grid().pages()) {
            for (auto& each : page) {
                EXPECT_EQ(each->superviewPointer(), grid().pagesScrollView().get()) << c.name << ": new items are placed";
            }
        }
    }
}

TEST_F(VaultViewControllerTest, doneEndsEditingAndCloseWhileEditingKeepsTheChanges)
{
    install({ "Alpha", "Cherry" });
    startHomeScreen();
    writeHiddenVaultList({ { identifier("Alpha"), identifier("Cherry") } });
    openAppVault();
    auto bar = navigation->navigationBar();
    auto add = vault->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(add && add->systemItem() == BarButtonSystemItem::Add);

    // Holds a finger on the item past the touch delay and the hold interval, with 0.01 to spare,
    // which puts the grid into editing.
    auto hold = [&](const std::string& appId) {
        driver().touchDown(TestDriver::screenPoint(*item(appId)));
        driver().advance(ScrollView::contentTouchDelay + TiloraView::holdInterval + 0.01);
    };
    hold(identifier("Alpha"));
    auto done = vault->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(done && done->systemItem() == BarButtonSystemItem::Done) << "Done stands in for Add while editing";
    driver().touchUp(TestDriver::screenPoint(*item(identifier("Alpha"))));
    // Runs the work queued by the touch-up before Done is tapped.
    driver().runPending();
    // Done in the bar's right view ends editing, brings Add back and saves the unchanged layout.
    driver().tap(*bar->rightView());
    EXPECT_FALSE(grid().isEditing());
    EXPECT_EQ(vault->navigationItem()->rightBarButtonItem(), add);
    EXPECT_EQ(savedLayout(), (Layout { { identifier("Alpha"), identifier("Cherry") } }));

    // Moved and removed while editing, then closed without Done.
    hold(identifier("Alpha"));
    // A point in the second slot of the first row: dropping Alpha there reorders the page to
    // Cherry, Alpha.
    auto slot1 = TestDriver::screenPoint(grid(), QPointF(120, 55));
    driver().touchMove(slot1);
    driver().touchUp(slot1);
    driver().advance(TiloraView::layoutDuration);
    // Closing with the bar's left view and no Done still saves the move and ends editing.
    driver().tap(*bar->leftView());
    driver().advance(ViewController::modalTransitionDuration);
    EXPECT_EQ(savedLayout(), (Layout { { identifier("Cherry"), identifier("Alpha") } }));
    EXPECT_FALSE(presenter->presentedViewController()) << "closed";
    EXPECT_FALSE(grid().isEditing());
}

TEST_F(VaultViewControllerTest, tutorialPlaysUntilItsSecondPageHasBeenSeen)
{
    // Marking the vault as never opened makes the next opening show the tutorial.
    TouchSequenceHelper::setIsFirstStartAppVault(true);
    openAppVault();
    auto alert = driver().visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Welcome to your App Vault");
    EXPECT_EQ(alert->message(), localizedString("Vault_Tutorial_Page1"));
    EXPECT_TRUE(TouchSequenceHelper::isFirstStartAppVault());

    // Closed on the first page: the next App Vault starts again.
    ButtonPanel::dismissAllWithoutReports();
    openAppVault();
    ASSERT_TRUE(driver().visibleAlert());
    ASSERT_TRUE(driver().pressAlertButton("Next"));
    alert = driver().visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), localizedString("Vault_Tutorial_Page2"));
    // The flag is cleared as soon as the second page is shown, before its button is pressed, so
    // the third opening shows no alert.
    EXPECT_FALSE(TouchSequenceHelper::isFirstStartAppVault()) << "the last page ends the tutorial for good";
    ASSERT_TRUE(driver().pressAlertButton("Cool, show me my App Vault!"));
    EXPECT_FALSE(driver().visibleAlert());

    openAppVault();
    EXPECT_FALSE(driver().visibleAlert());
}

TEST_F(VaultViewControllerTest, theAppVaultRefusesEveryTurnAndNothingMoves)
{
    install({ "Alpha", "Cherry" });
    startHomeScreen();
    writeHiddenVaultList({ { identifier("Alpha"), identifier("Cherry") } });
    openAppVault();
    const QRectF gridFrame = grid().frame();
    const QRectF dotsFrame = grid().pageControl()->frame();
    // The status bar stays portrait, the screen stays 320 by 480 and the grid, dots and navigation
    // bar stay as they were for each turn. A snapshot is saved for the left landscape turn only.
    for (auto device : { DeviceOrientation::LandscapeLeft, DeviceOrientation::LandscapeRight, DeviceOrientation::PortraitUpsideDown }) {
        SCOPED_TRACE(int(device));
        driver().turnDevice(device);
        EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::Portrait);
        EXPECT_EQ(Screen::bounds(), QRectF(0, 0, 320, 480));
        EXPECT_EQ(grid().frame(), gridFrame);
        EXPECT_EQ(grid().pageControl()->frame(), dotsFrame);
        EXPECT_FALSE(navigation->isNavigationBarHidden());
        if (device == DeviceOrientation::LandscapeLeft)
            saveSnapshotForViewing(driver(), "app-vault-refuses-to-turn");
    }
}

TEST_F(VaultViewControllerTest, theGeneralLauncherHidesItsBarWhileTurningAndLaysTheGridOutAfter)
{
    install({ "Alpha" });
    startHomeScreen();
    // The same application is listed on two pages so that the launcher has exactly two pages with
    // one item on the second.
    writeHiddenVaultList({ { identifier("Alpha") }, { identifier("Alpha") } });
    presenter = std::make_shared<ViewController>();
    window->setRootViewController(presenter);
    auto launcher = std::make_shared<TiloraViewController>();
    navigation = std::make_shared<NavigationController>(launcher);
    presenter->presentViewController(navigation, false);
    driver().advance(TiloraViewController::fadeInDuration);
    auto launcherGrid = launcher->launcherView();
    ASSERT_TRUE(launcherGrid);
    // Flexible width and height make the grid follow its superview's size when the device turns.
    launcherGrid->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // Handing the navigation controller to the launcher lets it hide and show the bar around a
    // turn; the overlay is expected to follow the grid's frame.
    launcher->setLauncherNavigationController(navigation);
    auto overlay = std::make_shared<View>(QRectF(5, 5, 10, 10));
    launcher->setOverlayView(overlay);
    ASSERT_EQ(launcherGrid->pages().size(), 2u);
    ASSERT_EQ(launcherGrid->pages()[1].size(), 1u);
    const auto secondPageItem = launcherGrid->pages()[1][0];

    // The second page is in view when the device turns.
    auto& pagesView = *launcherGrid->pagesScrollView();
    // A leftward drag of 200 points flips to the second page, whose offset in portrait is one page
    // width of 320.
    driver().drag(TestDriver::screenPoint(pagesView, { 260, 200 }), TestDriver::screenPoint(pagesView, { 60, 200 }));
    driver().advance(1.0);
    ASSERT_EQ(launcherGrid->pageControl()->currentPage(), 1);
    ASSERT_EQ(pagesView.contentOffset(), QPointF(320, 0));

    struct Case {
        const char* name;
        DeviceOrientation device;
        QSizeF screen;
    };
    const Case cases[] = {
        { "landscape 3", DeviceOrientation::LandscapeLeft, { 480, 320 } },
        { "upside down", DeviceOrientation::PortraitUpsideDown, { 320, 480 } },
        { "landscape 4", DeviceOrientation::LandscapeRight, { 480, 320 } },
        { "portrait", DeviceOrientation::Portrait, { 320, 480 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Turning without waiting catches the launcher mid-turn, when the bar is hidden; the
        // second call waits for the turn to finish.
        driver().turnDevice(c.device, TestDriver::Wait::No);
        EXPECT_TRUE(navigation->isNavigationBarHidden()) << "hidden while turning";
        driver().turnDevice(c.device);
        // Compares the enum values as numbers, which works only because the device and interface
        // orientations use the same numbering.
        EXPECT_EQ(int(Application::shared().statusBarOrientation()), int(c.device));
        EXPECT_FALSE(navigation->isNavigationBarHidden()) << "back after the turn";
        const QRectF area = launcherGrid->bounds();
        EXPECT_EQ(area.width(), c.screen.width());
        EXPECT_EQ(overlay->frame(), launcherGrid->frame());
        EXPECT_EQ(launcherGrid->pagesScrollView()->frame(), area);
        EXPECT_EQ(launcherGrid->pageControl()->frame(), QRectF(0, area.height() - TiloraView::pageDotsHeight, area.width(), TiloraView::pageDotsHeight));
        EXPECT_EQ(launcherGrid->pageControl()->currentPage(), 1);
        // The content offset is one page width for the new size, such as 480 in landscape, so the
        // second page stays in view. Its item sits at x equal to that width, which converts to the
        // grid's left edge at the top margin.
        EXPECT_EQ(pagesView.contentOffset(), QPointF(area.width(), 0)) << "the second page stays in view";
        EXPECT_EQ(secondPageItem->frame(), QRectF(area.width(), TiloraView::topMargin, TiloraItem::itemWidth, TiloraItem::itemHeight));
        EXPECT_EQ(secondPageItem->convertRectToView(secondPageItem->bounds(), launcherGrid.get()).topLeft(), QPointF(0, TiloraView::topMargin))
            << "its first slot shows at the grid's top left";
    }
}
