/*
 * Drives PLNXMovieViewController on a test window, the way the vault browser opens a video:
 * presented modally by a browser controller, or pushed onto its navigation controller. The tests
 * check what the screen makes of the media player's state: the volume it gives the engine, the
 * play or pause image, whether the device may sleep, and the remaining-time text. They also cover
 * fading the controls and status bar on taps, restoring the bars and status-bar style on close,
 * replaying a finished clip, an unplayable file and layout across device turns. Clips are
 * generated into the fixture folder. Animations run on the test driver's clock, while engine
 * states are awaited with RunLoop::runUntil and a deadline in seconds.
 */
#include "Classes/PLNXMovieViewController.h"

#include "tests/Classes/SnapshotForViewing.h"
#include "tests/platform/ui/UiTestFixture.h"
#include "tests/platform/media/ReplayChecks.h"
#include "tests/support/MediaFixtures.h"

#include "platform/core/RunLoop.h"
#include "platform/media/VideoOutputView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewAnimation.h"

#include <QFile>
#include <QUrl>

namespace {

// Each test starts with a fresh browser view controller at the root of a navigation controller,
// which is the window's root. TearDown detaches the root first and then releases the controllers,
// newest first.
class PLNXMovieViewControllerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // When QUELVARIN_SOURCE_DIR is set, images are looked up in its Resources folder. Clearing
        // the named-image cache afterwards makes Image::named load from there instead of reusing
        // images an earlier test loaded.
        if (const char* source = std::getenv("QUELVARIN_SOURCE_DIR"))
            Paths::setResourcesDirectory(std::string(source) + "/Resources");
        Image::clearNamedCache();
        browser = std::make_shared<ViewController>();
        navigation = std::make_shared<NavigationController>(browser);
        window->setRootViewController(navigation);
        // Runs pending work so the navigation controller is in place before a test presents
        // anything.
        driver().runPending();
    }

    void TearDown() override
    {
        window->setRootViewController(nullptr);
        navigation.reset();
        browser.reset();
        UiTest::TearDown();
    }

    // Turns a local path into the file URL form that setUrl is given.
    static std::string fileURL(const std::string& path)
    {
        return QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString();
    }

    // The player presented modally by the browser, as the vault browser opens a video.
    std::shared_ptr<PLNXMovieViewController> present(const std::string& path)
    {
        auto player = std::make_shared<PLNXMovieViewController>();
        player->setUrl(fileURL(path));
        browser->presentModalViewController(player, true);
        // One second of driver time lets the modal presentation animation finish before the test
        // looks at the player.
        driver().advance(1.0);
        return player;
    }

    // Taps a button of the top bar.
    void tapBarItem(const PLNXMovieViewController& player, const BarButtonItem& item)
    {
        // The top bar maps each bar item to the view it draws. A null view means the item is not
        // on the bar, and the helper fails without tapping.
        auto view = player.topView()->viewForItem(&item);
        ASSERT_TRUE(view);
        driver().tap(*view);
        driver().advance(1.0);
    }

    // Generates a 160 x 120 test video with the given colours and length in the fixture folder and
    // returns its path. A failed generation is recorded, but the path is still returned.
    std::string clip(const char* name, const std::vector<std::string>& colours, double seconds)
    {
        std::string path = folder() + "/" + name;
        EXPECT_TRUE(makeTestVideo(path, colours, seconds, 160, 120));
        return path;
    }

    std::shared_ptr<ViewController> browser;
    std::shared_ptr<NavigationController> navigation;
};

TEST_F(PLNXMovieViewControllerTest, volumeSliderGivesTheEngineTwoHundredSteps)
{
    struct Case {
        double slider;
        unsigned volume;
    };
    // The engine volume is the slider value times 200, rounded down and clamped to 0..200. So
    // 0.333 gives 66.6, which becomes 66, while 1.5 clamps to 200 and -0.2 to 0.
    const Case cases[] = { { 0, 0 }, { 0.5, 100 }, { 1.0, 200 }, { 1.5, 200 }, { 0.333, 66 }, { -0.2, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(PLNXMovieViewController::engineVolumeForSliderValue(c.slider), c.volume) << c.slider;

    auto player = std::make_shared<PLNXMovieViewController>();
    // Loads the view so the volume slider exists before its value is set.
    player->view();
    player->volumeSlider()->setValue(0.25);
    // The value-changed event is what passes the value on: 0.25 x 200 = 50.
    player->volumeSlider()->sendActionsForControlEvents(ControlEventValueChanged);
    EXPECT_EQ(player->mediaPlayer()->audioVolume(), 50u);
    player->volumeSlider()->setValue(1.0);
    player->volumeSlider()->sendActionsForControlEvents(ControlEventValueChanged);
    EXPECT_EQ(player->mediaPlayer()->audioVolume(), 200u);
}

TEST_F(PLNXMovieViewControllerTest, stateChoosesThePlayImageAndWhetherTheDeviceMaySleep)
{
    auto player = std::make_shared<PLNXMovieViewController>();
    player->view();
    const Image play = Image::named("PLNXMovieViewHUDPlay_iPhone.png");
    const Image pause = Image::named("PLNXMovieViewHUDPause_iPhone.png");
    ASSERT_FALSE(play.isNull());
    struct Case {
        MediaPlayerState state;
        bool showsPlay;
        bool idleTimerDisabled;
    };
    // Only Paused shows the play image; every other state, Stopped, Ended and Error included,
    // shows pause. Only Playing disables the idle timer and keeps the device awake.
    const Case cases[] = {
        { MediaPlayerState::Stopped, false, false },
        { MediaPlayerState::Opening, false, false },
        { MediaPlayerState::Buffering, false, false },
        { MediaPlayerState::Ended, false, false },
        { MediaPlayerState::Error, false, false },
        { MediaPlayerState::Playing, false, true },
        { MediaPlayerState::Paused, true, false },
    };
    for (const auto& c : cases) {
        player->showState(c.state);
        EXPECT_EQ(player->playOrPauseButton()->imageForState(ControlStateNormal), c.showsPlay ? play : pause) << int(c.state);
        EXPECT_EQ(Application::shared().isIdleTimerDisabled(), c.idleTimerDisabled) << int(c.state);
    }

    // Remaining time: nothing to show before the engine reports a position.
    player->showTime(0, MediaPlayer::remainingTimeFor(0, 0));
    EXPECT_EQ(player->remainingTimeLabel()->title(), "--:--");
    // The label shows the text from remainingTimeFor, here -00:30, while the position slider takes
    // the fraction 0.5 directly.
    player->showTime(0.5f, MediaPlayer::remainingTimeFor(30'000, 0.5f));
    EXPECT_EQ(player->remainingTimeLabel()->title(), "-00:30");
    EXPECT_DOUBLE_EQ(player->positionSlider()->value(), 0.5);
}

TEST_F(PLNXMovieViewControllerTest, aTapOnThePictureFadesTheControlsAndTheStatusBar)
{
    // No file is written at this path, so only the controls are exercised here, not playback.
    auto player = present(folder() + "/none.avi");
    ASSERT_TRUE(player->hudVisibility());
    auto hud = player->HUDView();
    auto top = player->topView();

    // The tap starts a fade. The alpha drops to zero and the status bar hides at once, but the
    // views stay unhidden until the fade ends.
    driver().tap(*player->movieView());
    EXPECT_FALSE(player->hudVisibility());
    EXPECT_EQ(hud->alpha(), 0.0);
    EXPECT_EQ(top->alpha(), 0.0);
    EXPECT_TRUE(Application::shared().isStatusBarHidden());
    EXPECT_FALSE(hud->isHidden()) << "still fading";
    driver().advance(0.05);

    // A tap during the fade-out turns it round; the fade-out's end then hides nothing.
    driver().tap(*player->movieView());
    EXPECT_TRUE(player->hudVisibility());
    EXPECT_FALSE(hud->isHidden());
    EXPECT_EQ(hud->alpha(), 1.0);
    EXPECT_FALSE(Application::shared().isStatusBarHidden());
    // Once the reversed fade has run its course, neither bar is hidden, so the earlier fade-out's
    // end was ignored.
    driver().advance(1.0);
    EXPECT_FALSE(hud->isHidden());
    EXPECT_FALSE(top->isHidden());

    driver().tap(*player->movieView());
    driver().advance(1.0);
    EXPECT_TRUE(hud->isHidden());
    EXPECT_TRUE(top->isHidden());
    // Hidden controls take no touches: a tap where they were reaches the picture.
    driver().tap(*player->playOrPauseButton());
    EXPECT_TRUE(player->hudVisibility());
    EXPECT_FALSE(hud->isHidden());
    driver().advance(1.0);

    // The same value again changes everything at once, without a fade.
    player->setHudVisibility(true);
    EXPECT_FALSE(ViewAnimation::hasActiveAnimations());
    EXPECT_EQ(hud->alpha(), 1.0);
}

TEST_F(PLNXMovieViewControllerTest, closingRestoresTheBarsTheStatusBarAndTheIdleTimer)
{
    auto& application = Application::shared();
    // This style should come back on close; the player uses BlackTranslucent while it is on
    // screen.
    application.setStatusBarStyle(StatusBarStyle::BlackOpaque);
    const std::string movie = clip("clip.avi", { "red" }, 1.0);
    // Two rounds: the second opening starts from the state the first close restored, and must
    // restore it again.
    for (int opening = 0; opening < 2; ++opening) {
        auto player = present(movie);
        EXPECT_EQ(application.statusBarStyle(), StatusBarStyle::BlackTranslucent);
        driver().tap(*player->movieView());
        driver().advance(1.0);
        EXPECT_TRUE(application.isStatusBarHidden());
        // The controls are shown again so the Done item can be tapped.
        player->setHudVisibility(true);
        tapBarItem(*player, *player->doneButtonItem());
        EXPECT_FALSE(browser->presentedViewController()) << "Done closes the screen";
        EXPECT_EQ(application.statusBarStyle(), StatusBarStyle::BlackOpaque);
        EXPECT_FALSE(application.isStatusBarHidden());
        EXPECT_FALSE(application.isIdleTimerDisabled());
        // Closing also stops the engine; the test waits up to ten seconds for that.
        EXPECT_TRUE(RunLoop::runUntil([&] { return player->mediaPlayer()->state() == MediaPlayerState::Stopped; }, 10));
    }

    // Pushed, it hides the navigation bar while it is shown and pops itself.
    auto pushed = std::make_shared<PLNXMovieViewController>();
    pushed->setUrl(fileURL(movie));
    navigation->pushViewController(pushed, true);
    driver().advance(1.0);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    // Hiding the controls also hides the status bar, so the checks below show that dismissing
    // brings it back.
    pushed->setHudVisibility(false);
    // A pushed player is popped back to the browser rather than dismissed from a modal
    // presentation.
    pushed->dismiss();
    driver().advance(1.0);
    EXPECT_EQ(navigation->topViewController(), browser);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_FALSE(application.isStatusBarHidden());
    EXPECT_EQ(application.statusBarStyle(), StatusBarStyle::BlackOpaque);
}

TEST_F(PLNXMovieViewControllerTest, playsAGeneratedClipWithTheRemainingTimeAndItsControls)
{
    auto player = present(clip("clip.avi", { "red", "blue" }, 1.5));
    // The player's video output counts the pictures it has shown and keeps the latest one, which
    // the checks below sample.
    auto output = player->mediaPlayer()->videoOutputView();
    ASSERT_TRUE(output);
    // Waits up to 20 s for a known remaining time, more than two pictures and the Playing state.
    // Only then is the centre of the red first part sampled.
    ASSERT_TRUE(RunLoop::runUntil([&] {
        return player->remainingTimeLabel()->title() != "--:--" && output->picturesShown() > 2
            && player->mediaPlayer()->state() == MediaPlayerState::Playing;
    }, 20));
    // A 1.5 s clip leaves under ten seconds, so the label reads -00:0 followed by a single digit.
    EXPECT_TRUE(player->remainingTimeLabel()->title().starts_with("-00:0")) << player->remainingTimeLabel()->title();
    EXPECT_TRUE(Application::shared().isIdleTimerDisabled());
    EXPECT_TRUE(similarColours(centreColour(output->picture()), Qt::red));
    driver().runPending();
    saveSnapshotForViewing(driver(), "video-player-playing");

    driver().tap(*player->playOrPauseButton());
    ASSERT_TRUE(RunLoop::runUntil([&] { return player->mediaPlayer()->state() == MediaPlayerState::Paused; }, 10));
    EXPECT_EQ(player->playOrPauseButton()->imageForState(ControlStateNormal), Image::named("PLNXMovieViewHUDPlay_iPhone.png"));
    EXPECT_FALSE(Application::shared().isIdleTimerDisabled());

    // Back 60 s from near the start lands on the start.
    player->goBackward();
    // Play after the backward jump resumes from the start of the clip.
    driver().tap(*player->playOrPauseButton());
    ASSERT_TRUE(RunLoop::runUntil([&] { return player->mediaPlayer()->state() == MediaPlayerState::Playing; }, 10));
    // Forward 60 s runs past the end of the clip.
    driver().tap(*player->goForwardButton());
    // Past the end, the engine may settle as either Paused or Stopped. Either one counts, within
    // the shared replay deadline.
    ASSERT_TRUE(RunLoop::runUntil([&] {
        auto state = player->mediaPlayer()->state();
        return state == MediaPlayerState::Paused || state == MediaPlayerState::Stopped;
    }, kReplayDeadlineSeconds));
    tapBarItem(*player, *player->doneButtonItem());
    EXPECT_FALSE(browser->presentedViewController());
}

TEST_F(PLNXMovieViewControllerTest, aClipPlayedToItsEndPlaysAgainFromPlayOrFromTheSlider)
{
    auto player = present(clip("clip.avi", { "red", "blue" }, 1.0));
    const MediaPlayer& media = *player->mediaPlayer();
    // The clip is red, then blue, over one second; the replay checks wait for it to end on the
    // blue part.
    ASSERT_TRUE(RunLoop::runUntil([&] { return endedOnBlue(media); }, kReplayDeadlineSeconds));

    driver().tap(*player->playOrPauseButton());
    ASSERT_TRUE(RunLoop::runUntil([&] { return playsTheRedSecond(media); }, kReplayDeadlineSeconds)) << "Play starts again";
    ASSERT_TRUE(RunLoop::runUntil([&] { return endedOnBlue(media); }, kReplayDeadlineSeconds));

    Slider& slider = *player->positionSlider();
    // The drag runs from the thumb's current centre to where the thumb sits at 0.3. Both points
    // are converted from slider points to screen points.
    const QRectF track = slider.trackRectForBounds(slider.bounds());
    const QPointF from = slider.thumbRectForBounds(slider.bounds(), track, slider.value()).center();
    const QPointF to = slider.thumbRectForBounds(slider.bounds(), track, 0.3).center();
    driver().drag(TestDriver::screenPoint(slider, from), TestDriver::screenPoint(slider, to));
    ASSERT_TRUE(RunLoop::runUntil([&] { return playsTheRedSecond(media); }, kReplayDeadlineSeconds)) << "a seek plays";
    // At 0.3 of a one-second clip, the seek should land at 300 ms or later.
    EXPECT_GE(media.time().milliseconds(), 300) << "from the slider's place, not from the start";
    ASSERT_TRUE(RunLoop::runUntil([&] { return endedOnBlue(media); }, kReplayDeadlineSeconds));
}

TEST_F(PLNXMovieViewControllerTest, aFileTheEngineCannotPlayEndsInTheErrorStateWithTheScreenUsable)
{
    // 16384 bytes of one repeated character, written under a video file name, for the engine to
    // fail on.
    QFile garbage(QString::fromStdString(folder() + "/garbage.avi"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(16384, 'q'));
    garbage.close();
    auto player = present(folder() + "/garbage.avi");
    ASSERT_TRUE(RunLoop::runUntil([&] { return player->mediaPlayer()->state() == MediaPlayerState::Error; }, 20));
    driver().runPending();
    // In Error the button shows pause, the idle timer stays enabled and no time is shown.
    EXPECT_EQ(player->playOrPauseButton()->imageForState(ControlStateNormal), Image::named("PLNXMovieViewHUDPause_iPhone.png"));
    EXPECT_FALSE(Application::shared().isIdleTimerDisabled());
    EXPECT_EQ(player->remainingTimeLabel()->title(), "--:--");
    // Forward, taps on the picture and Done must all still respond after the error.
    driver().tap(*player->goForwardButton());
    driver().tap(*player->movieView());
    EXPECT_FALSE(player->hudVisibility());
    driver().tap(*player->movieView());
    tapBarItem(*player, *player->doneButtonItem());
    EXPECT_FALSE(browser->presentedViewController());
}

}

TEST_F(PLNXMovieViewControllerTest, aPlayingVideoKeepsPlayingThroughTurnsAndItsTopBarGoesBelowTheStatusBar)
{
    auto player = present(clip("long.avi", { "red", "blue", "green" }, 6));
    auto output = player->mediaPlayer()->videoOutputView();
    ASSERT_TRUE(output);
    ASSERT_TRUE(RunLoop::runUntil([&] { return output->picturesShown() > 2 && player->mediaPlayer()->state() == MediaPlayerState::Playing; }, 20));
    auto top = player->topView();
    auto picture = player->movieView();
    // Shown or hidden, the bar's place on the screen is just below the status bar, and the
    // picture covers the whole screen under both.
    auto expectBarsAndPicture = [&](const QSizeF& screen) {
        EXPECT_EQ(player->view()->frame(), Screen::applicationFrame());
        // The top bar starts at statusBarHeight and spans the screen width at the toolbar's
        // height, whether or not the controls are shown.
        EXPECT_EQ(top->convertRectToView(top->bounds(), nullptr), QRectF(0, Screen::statusBarHeight, screen.width(), Toolbar::barHeight));
        EXPECT_EQ(picture->convertRectToView(picture->bounds(), nullptr), QRectF(QPointF(), screen))
            << "the picture lies under the bars, shown or hidden, and does not move when they go";
    };
    struct Case {
        const char* name;
        DeviceOrientation device;
        bool hud;
        QSizeF screen;
    };
    const Case cases[] = {
        { "landscape, controls shown", DeviceOrientation::LandscapeLeft, true, { 480, 320 } },
        { "other landscape, controls hidden", DeviceOrientation::LandscapeRight, false, { 480, 320 } },
        { "upside down, controls hidden", DeviceOrientation::PortraitUpsideDown, false, { 320, 480 } },
        { "portrait, controls shown", DeviceOrientation::Portrait, true, { 320, 480 } },
    };
    // Each case first applies its controls setting, then turns the device. Portrait screens are
    // 320 x 480 and landscape screens are 480 x 320.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player->setHudVisibility(c.hud);
        driver().advance(1.0);
        const auto picturesBefore = output->picturesShown();
        driver().turnDevice(c.device);
        // The status-bar orientation follows the device; the two are compared by numeric value.
        EXPECT_EQ(int(Application::shared().statusBarOrientation()), int(c.device));
        EXPECT_EQ(Screen::bounds().size(), c.screen);
        expectBarsAndPicture(c.screen);
        // More than two new pictures after the turn shows that playback went on.
        EXPECT_TRUE(RunLoop::runUntil([&] { return output->picturesShown() > picturesBefore + 2; }, 20)) << "still playing";
        EXPECT_EQ(player->mediaPlayer()->state(), MediaPlayerState::Playing);
        if (c.device == DeviceOrientation::LandscapeLeft) {
            driver().runPending();
            saveSnapshotForViewing(driver(), "video-player-landscape");
        }
        // After a turn made with the controls hidden, showing them must place the bars just as if
        // they had been shown all along.
        if (!c.hud) {
            SCOPED_TRACE("shown after the hidden turn");
            driver().tap(*picture);
            driver().advance(1.0);
            ASSERT_TRUE(player->hudVisibility());
            EXPECT_FALSE(Application::shared().isStatusBarHidden());
            expectBarsAndPicture(c.screen);
            if (c.device == DeviceOrientation::LandscapeRight) {
                driver().runPending();
                saveSnapshotForViewing(driver(), "video-player-shown-after-hidden-turn");
            }
        }
    }
}
