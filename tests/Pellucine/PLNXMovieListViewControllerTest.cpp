/*
 * Drives the Pellucine movie list on a simulated screen. PellucineFixture supplies the Documents
 * files, the launch, helpers that read the list's rows, and a test driver that taps, drags, turns
 * the device and advances time. Each test writes its files first, then launches, then checks rows,
 * posters, deletion, the empty-library screen, the About page, and the layout of list and player
 * through device turns. Checks that follow a tap, turn or deletion rely on the driver's advance or
 * runPending calls to let the resulting animations and posted work finish.
 */
#include "Classes/PLNXMovieViewController.h"
#include "Pellucine/PLNXAboutViewController.h"
#include "Pellucine/PLNXNoMediaViewController.h"
#include "tests/Classes/SnapshotForViewing.h"
#include "tests/Pellucine/PellucineFixture.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toolbar.h"
#include "platform/web/HtmlContent.h"
#include "platform/web/WebView.h"

#include <QRegularExpression>

namespace {

class PLNXMovieListViewControllerTest : public PellucineFixture {
protected:
    // Runs the media library's queue (the list is on screen) until every file is parsed and
    // thumbnailed.
    void finishCataloguing()
    {
        // Fails the test at once if the queue never falls idle; the one-second advance then gives
        // the list simulated time to show what the queue produced, which the poster and spinner
        // checks rely on.
        ASSERT_TRUE(waitForIdleQueue());
        driver().advance(1.0);
    }

    // True while the list shows the no-media controller instead of its rows; every empty-library
    // assertion below goes through this.
    bool showsNoMediaScreen() const { return list()->isShowingNoMediaViewController(); }
};

TEST_F(PLNXMovieListViewControllerTest, listsTheClipsOfDocumentsPlaysOneAndDeletesThemAll)
{
    // The extensions are .mkv, .mp4 and an upper-case .MKV, and a text file is added that must not
    // be listed; the second argument is the colour each row's poster is later compared with.
    clip("Sunset.Beach.mkv", "orange");
    clip("City Walk.mp4", "blue");
    clip("Mountain Lake.MKV", "green");
    textFile("notes.txt");
    launch();
    finishCataloguing();

    // Titles drop the extension, turn dots into spaces and sort alphabetically, so
    // Sunset.Beach.mkv comes last and notes.txt does not appear at all.
    EXPECT_EQ(shownTitles(), (std::vector<std::string> { "City Walk", "Mountain Lake", "Sunset Beach" }));
    EXPECT_FALSE(showsNoMediaScreen());
    // In sorted row order: City Walk was made blue, Mountain Lake green and Sunset Beach orange.
    const QColor colours[] = { QColor("blue"), QColor("green"), QColor("orange") };
    for (int row = 0; row < 3; ++row) {
        auto cell = cellAt(row);
        ASSERT_TRUE(cell);
        ASSERT_FALSE(cell->posterImageView()->image().isNull()) << row;
        const QColor poster = centreColour(cell->posterImageView()->image().qimage());
        EXPECT_TRUE(similarColours(poster, colours[row])) << row << ": " << poster.name().toStdString();
        EXPECT_FALSE(cell->activityIndicator()->isAnimating()) << row;
        // Expects a duration of one or two seconds, a size that rounds to 0.0MB and a 160x120
        // picture; the anchors make any extra text fail.
        EXPECT_TRUE(QString::fromStdString(cell->subtitleLabel()->text()).contains(QRegularExpression("^00:0[12] - 0\\.0MB - 160x120$")))
            << row << ": " << cell->subtitleLabel()->text();
    }
    saveSnapshotForViewing(driver(), "pellucine-list");

    // A tap on a row plays its file in the player, pushed over the list.
    driver().tap(*cellAt(1));
    driver().advance(1.0);
    auto player = std::dynamic_pointer_cast<PLNXMovieViewController>(navigation()->topViewController());
    ASSERT_TRUE(player);
    // Row 1 is Mountain Lake after sorting, so the player must point at the file that keeps its
    // upper-case extension.
    EXPECT_EQ(QBFile::pathFromFileURLString(player->url()), FileSystem::join(Paths::documentsDirectory(), "Mountain Lake.MKV"));
    saveSnapshotForViewing(driver(), "pellucine-player");
    player->doneButtonItem()->press();
    driver().advance(1.0);
    EXPECT_EQ(navigation()->topViewController(), list());

    // Swiping a row offers Delete; confirming removes the file from disk and the row.
    const QPointF rowCentre = TestDriver::screenPoint(*cellAt(0));
    // A 120-point right-to-left drag through the middle of row 0, which is City Walk, is the
    // gesture that reveals the delete button.
    driver().drag(rowCentre + QPointF(60, 0), rowCentre - QPointF(60, 0));
    driver().advance(0.5);
    ASSERT_TRUE(cellAt(0)->deleteConfirmationButton());
    driver().tap(*cellAt(0)->deleteConfirmationButton());
    driver().advance(1.0);
    // Confirming removes the file itself from Documents, not just its row.
    EXPECT_FALSE(FileSystem::exists(FileSystem::join(Paths::documentsDirectory(), "City Walk.mp4")));
    EXPECT_EQ(shownTitles(), (std::vector<std::string> { "Mountain Lake", "Sunset Beach" }));

    // Edit mode: the delete controls, then the confirmation, for the rest.
    tapBarItem(list()->editBarButtonItem());
    EXPECT_TRUE(list()->isInEditMode());
    EXPECT_EQ(list()->editBarButtonItem()->title(), "Done");
    EXPECT_TRUE(table().isEditing());
    saveSnapshotForViewing(driver(), "pellucine-edit");
    // Each pass deletes whatever is now row 0, first through its editing control and then through
    // the confirmation, leaving 1 item and then 0.
    for (int remaining = 2; remaining > 0; --remaining) {
        auto cell = cellAt(0);
        ASSERT_TRUE(cell && cell->editingControl());
        driver().tap(*cell->editingControl());
        driver().advance(0.5);
        ASSERT_TRUE(cell->deleteConfirmationButton());
        driver().tap(*cell->deleteConfirmationButton());
        driver().advance(1.0);
        EXPECT_EQ(int(list()->allMedia().size()), remaining - 1);
    }
    // The last deletion shows the empty-library screen at once.
    EXPECT_TRUE(showsNoMediaScreen());
    // Deleting every listed video leaves the unlisted text file on disk.
    EXPECT_TRUE(FileSystem::exists(FileSystem::join(Paths::documentsDirectory(), "notes.txt")));
    saveSnapshotForViewing(driver(), "pellucine-no-media");
}

TEST_F(PLNXMovieListViewControllerTest, emptyLibraryScreenComesAndGoesWithTheFiles)
{
    launch();
    ASSERT_TRUE(showsNoMediaScreen());
    const std::string text = list()->noMediaViewController()->explanationLabel()->text();
    // The device placeholder must have been replaced before the text reached the label.
    EXPECT_EQ(text.find("__PLNX_DEVICE__"), std::string::npos);
    EXPECT_NE(text.find("  - Connect your Phone to your computer.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("select \"Pellucine\" from the list"), std::string::npos) << text;

    // A video copied in shows at the next activation, and the screen goes.
    documentWithSize("New.Arrival.mkv", 100);
    // The file is written after launch, and becomeActive is what makes the list see it in this
    // test.
    becomeActive();
    EXPECT_FALSE(showsNoMediaScreen());
    EXPECT_EQ(shownTitles(), (std::vector<std::string> { "New Arrival" }));
}

TEST_F(PLNXMovieListViewControllerTest, deletingARowRemarksTheRowsBelowIt)
{
    for (const char* name : { "A.mkv", "B.mkv", "C.mkv", "D.mkv" })
        documentWithSize(name, 100);
    launch();
    ASSERT_EQ(table().numberOfRowsInSection(0), 4);
    // A row counts as striped when its background view is visible; at first rows 0 and 2 are
    // striped and row 1 is not.
    auto isStriped = [&](int row) { return !cellAt(row)->backgroundView()->isHidden(); };
    EXPECT_TRUE(isStriped(0));
    EXPECT_FALSE(isStriped(1));
    EXPECT_TRUE(isStriped(2));

    // Deletes B through the controller rather than by a gesture; stripes are then checked again
    // because C and D each moved up one row.
    list()->deleteFile(list()->allMedia()[1]);
    driver().advance(1.0);
    EXPECT_EQ(shownTitles(), (std::vector<std::string> { "A", "C", "D" }));
    EXPECT_TRUE(isStriped(0));
    EXPECT_FALSE(isStriped(1)) << "C moved up to an odd row";
    EXPECT_TRUE(isStriped(2)) << "D moved up to an even row";
}

TEST_F(PLNXMovieListViewControllerTest, launchURLPlaysOverTheListAndSurvivesTheReload)
{
    // The launch URL is a file URL built from this path, and the player's url must equal it
    // exactly.
    const std::string movie = clip("Launched.mkv");
    LaunchOptions options;
    options.url = QBFile::fileURLStringFromPath(movie);
    launch(options);

    // The launched player is presented rather than pushed, so it is read from
    // presentedViewController.
    auto player = std::dynamic_pointer_cast<PLNXMovieViewController>(navigation()->presentedViewController());
    ASSERT_TRUE(player) << "the player is presented over the list";
    EXPECT_EQ(player->url(), options.url);
    EXPECT_EQ(shownTitles(), (std::vector<std::string> { "Launched" }));

    // Another activation reloads the list; the player stays.
    becomeActive();
    // Same pointer: the reload must neither dismiss nor replace the presented player.
    EXPECT_EQ(navigation()->presentedViewController(), player);

    // With nothing left in Documents the empty-library screen waits until the player closes.
    list()->deleteFile(list()->allMedia().front());
    // The deletion runs while the player is presented; the no-media screen must wait for Done and
    // appear only once the player closes.
    driver().advance(1.0);
    EXPECT_EQ(navigation()->presentedViewController(), player);
    EXPECT_FALSE(showsNoMediaScreen());
    player->doneButtonItem()->press();
    driver().advance(1.0);
    EXPECT_TRUE(showsNoMediaScreen());
}

TEST_F(PLNXMovieListViewControllerTest, aboutButtonShowsTheAboutPage)
{
    documentWithSize("Any.mkv", 100);
    launch();
    tapBarItem(list()->aboutBarButtonItem());
    auto about = std::dynamic_pointer_cast<PLNXAboutViewController>(navigation()->topViewController());
    ASSERT_TRUE(about);
    EXPECT_EQ(about->title(), "About");
    driver().advance(1.0);
    ASSERT_TRUE(about->webView()->htmlContent());
    const std::string page = about->webView()->htmlContent()->plainText();
    EXPECT_NE(page.find("Pellucine plays the videos"), std::string::npos);
    // The CSS placeholder must have been substituted in the page as loaded.
    EXPECT_EQ(page.find("__PLNX_DEVICE_CSS__"), std::string::npos);
    // Nothing records how much of a video was watched, so the page promises no progress disc.
    for (const char* promise : { "disc", "watched" })
        EXPECT_EQ(page.find(promise), std::string::npos) << promise;
    saveSnapshotForViewing(driver(), "pellucine-about");

    // No built-in web site: without the setting there is no button.
    EXPECT_FALSE(about->webSiteButtonItem());
    // With PELLUCINE_WEB_SITE unset, there is neither the controller's own item nor a right-hand
    // navigation item.
    EXPECT_FALSE(about->navigationItem()->rightBarButtonItem());
    about->dismiss();
    driver().advance(1.0);
    EXPECT_EQ(navigation()->topViewController(), list());

    // Only a web address is taken from the setting.
    struct Case {
        const char* setting;
        bool shown;
    };
    // Only the two http and https addresses give a button; a file URL, a javascript URL and an
    // empty value give none.
    for (const Case& c : { Case { "https://maker.example/player", true }, Case { "http://maker.example/", true },
             Case { "file:///etc/passwd", false }, Case { "javascript:alert(1)", false }, Case { "", false } }) {
        // The setting is changed before each opening of the page, so every case sees its own
        // value.
        qputenv("PELLUCINE_WEB_SITE", c.setting);
        tapBarItem(list()->aboutBarButtonItem());
        auto page = std::dynamic_pointer_cast<PLNXAboutViewController>(navigation()->topViewController());
        ASSERT_TRUE(page) << c.setting;
        // Lets the page finish the work it posted before its button is checked.
        driver().runPending();
        ASSERT_EQ(bool(page->webSiteButtonItem()), c.shown) << c.setting;
        if (c.shown) {
            tapBarItem(page->webSiteButtonItem());
            // Tapping the button hands the exact setting string to the driver's URL opener.
            EXPECT_EQ(driver().openedURLs().back(), c.setting);
        }
        page->dismiss();
        driver().advance(1.0);
    }
    // Cleared so that later tests start without a web site.
    qunsetenv("PELLUCINE_WEB_SITE");
}

}

TEST_F(PLNXMovieListViewControllerTest, theListTurnsWithTheDeviceAndTakesTheBackgroundOfEachWay)
{
    clip("City Walk.mp4", "blue");
    launch();
    finishCataloguing();
    const QImage portrait = Image::named("PLNXMovieListBackgroundPortrait.png").qimage();
    const QImage landscape = Image::named("PLNXMovieListBackgroundLandscape.png").qimage();
    ASSERT_FALSE(portrait.isNull());
    ASSERT_FALSE(landscape.isNull());
    // Before any turn, the first appearance already uses the portrait picture.
    EXPECT_EQ(list()->tableView()->backgroundPattern(), portrait) << "from the first appearance";
    struct Case {
        const char* name;
        DeviceOrientation device;
        QSizeF screen;
        const QImage& background;
    };
    // Both portrait ways share one picture and both landscape ways share the other; the screen
    // size swaps between 320x480 and 480x320.
    const Case cases[] = {
        { "landscape 3", DeviceOrientation::LandscapeLeft, { 480, 320 }, landscape },
        { "upside down", DeviceOrientation::PortraitUpsideDown, { 320, 480 }, portrait },
        { "landscape 4", DeviceOrientation::LandscapeRight, { 480, 320 }, landscape },
        { "portrait", DeviceOrientation::Portrait, { 320, 480 }, portrait },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        driver().turnDevice(c.device);
        // The status bar must follow the device; both sides are compared as ints.
        EXPECT_EQ(int(Application::shared().statusBarOrientation()), int(c.device));
        auto table = list()->tableView();
        EXPECT_EQ(table->backgroundPattern(), c.background);
        EXPECT_EQ(table->tableHeaderView()->backgroundPattern(), c.background) << "beyond the first row too";
        // The table, in window coordinates, and its first cell must both fill the new screen
        // width, for example 480 after a landscape turn.
        EXPECT_EQ(table->convertRectToView(table->bounds(), nullptr).width(), c.screen.width());
        EXPECT_EQ(cellAt(0)->frame().width(), c.screen.width());
        if (c.device == DeviceOrientation::LandscapeLeft) {
            driver().runPending();
            saveSnapshotForViewing(driver(), "pellucine-list-landscape");
        }
    }
}

// The bar's picture is orange: strong red, some green, little blue.
static bool isNavigationBarColour(const QColor& colour)
{
    // For example (230, 120, 40) passes, while pure white fails on blue and pure black fails on
    // red.
    return colour.red() > 150 && colour.green() > 40 && colour.green() < 190 && colour.blue() < 110;
}

TEST_F(PLNXMovieListViewControllerTest, aPlayerOpenedFromTheListKeepsItsTopBarBelowTheStatusBarThroughTurnsAndGivesTheListItsPlaceBack)
{
    clip("City Walk.mp4", "blue");
    launch();
    finishCataloguing();
    auto bar = navigation()->navigationBar();
    auto expectListInPlace = [&](const QSizeF& screen) {
        // The navigation bar sits directly under the status bar, at full screen width and
        // BarView::barHeight tall.
        EXPECT_EQ(bar->convertRectToView(bar->bounds(), nullptr), QRectF(0, Screen::statusBarHeight, screen.width(), BarView::barHeight));
        auto table = list()->tableView();
        EXPECT_EQ(table->convertRectToView(table->bounds(), nullptr).top(), Screen::statusBarHeight + BarView::barHeight);
        driver().runPending();
        const QImage screenImage = driver().snapshot();
        ASSERT_EQ(screenImage.size(), screen.toSize());
        // A column clear of the bar's buttons and title.
        const int x = int(screen.width() / 2) - 60;
        int barRows = 0;
        // Scans from the top of the status bar to five rows below the bar; only rows inside the
        // bar may be orange, so the count must equal the bar height exactly.
        for (int y = 0; y < int(Screen::statusBarHeight + BarView::barHeight) + 5; ++y) {
            const bool inBar = y >= Screen::statusBarHeight && y < Screen::statusBarHeight + BarView::barHeight;
            const QColor colour = screenImage.pixelColor(x, y);
            barRows += isNavigationBarColour(colour);
            if (inBar) {
                EXPECT_TRUE(isNavigationBarColour(colour)) << "row " << y << ": " << colour.name().toStdString();
            }
        }
        EXPECT_EQ(barRows, int(BarView::barHeight)) << "the bar shows whole, below the status bar";
    };
    expectListInPlace({ 320, 480 });

    // Each round opens the clip by a tap on its row, turns the device with the controls shown
    // or hidden, shows them and closes the player with Done.
    struct Case {
        const char* name;
        DeviceOrientation device;
        bool hiddenDuringTurn;
        QSizeF screen;
    };
    // Three of the four rounds hide the controls before the turn, and the turns visit both
    // landscapes and both portraits.
    const Case cases[] = {
        { "landscape, controls hidden", DeviceOrientation::LandscapeLeft, true, { 480, 320 } },
        { "back to portrait, controls hidden", DeviceOrientation::Portrait, true, { 320, 480 } },
        { "other landscape, controls shown", DeviceOrientation::LandscapeRight, false, { 480, 320 } },
        { "upside down, controls hidden", DeviceOrientation::PortraitUpsideDown, true, { 320, 480 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        driver().tap(*cellAt(0));
        driver().advance(1.0);
        auto player = std::dynamic_pointer_cast<PLNXMovieViewController>(navigation()->topViewController());
        ASSERT_TRUE(player);
        auto top = player->topView();
        auto picture = player->movieView();
        // The top bar must stay Toolbar::barHeight tall, directly below the status bar and at full
        // width, while the movie view covers the entire screen.
        auto expectTopBarBelowStatusBar = [&](const QSizeF& screen) {
            EXPECT_EQ(top->convertRectToView(top->bounds(), nullptr), QRectF(0, Screen::statusBarHeight, screen.width(), Toolbar::barHeight));
            EXPECT_EQ(picture->convertRectToView(picture->bounds(), nullptr), QRectF(QPointF(), screen))
                << "the picture covers the whole screen, under the bars";
        };
        expectTopBarBelowStatusBar(Screen::bounds().size());

        // Tapping the picture hides the controls, and the top view's frame is checked again while
        // they are hidden.
        if (c.hiddenDuringTurn) {
            driver().tap(*picture);
            driver().advance(1.0);
            ASSERT_FALSE(player->hudVisibility());
            expectTopBarBelowStatusBar(Screen::bounds().size());
        }
        driver().turnDevice(c.device);
        ASSERT_EQ(Screen::bounds().size(), c.screen);
        expectTopBarBelowStatusBar(c.screen);
        // A second tap after the turn shows the controls again, and the status bar must come back
        // with them.
        if (c.hiddenDuringTurn) {
            driver().tap(*picture);
            driver().advance(1.0);
            ASSERT_TRUE(player->hudVisibility());
            EXPECT_FALSE(Application::shared().isStatusBarHidden());
            expectTopBarBelowStatusBar(c.screen);
            if (c.device == DeviceOrientation::LandscapeLeft) {
                driver().runPending();
                saveSnapshotForViewing(driver(), "pellucine-player-shown-after-hidden-turn");
            }
        }

        // Done is tapped through the view that shows it in the top bar, so the tap arrives the way
        // a user's would, rather than through press().
        auto done = top->viewForItem(player->doneButtonItem().get());
        ASSERT_TRUE(done);
        driver().tap(*done);
        driver().advance(1.0);
        ASSERT_EQ(navigation()->topViewController(), list());
        EXPECT_FALSE(navigation()->isNavigationBarHidden());
        // Back on the list, the bar and table must be laid out for the turned screen size.
        expectListInPlace(c.screen);
        if (c.device == DeviceOrientation::LandscapeLeft)
            saveSnapshotForViewing(driver(), "pellucine-list-after-player-turned-with-hidden-controls");
    }
}
