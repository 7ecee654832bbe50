/*
 * UI tests of the full-screen movie player, presented modally over a fresh root view controller on
 * a portrait screen. Each test waits until the player reports a remaining time. TestDriver then
 * taps, drags and turns the device, and the checks from ReplayChecks read what the playback shows.
 * Slider helpers turn thumb positions into screen points, and seconds() reads the last field of
 * clock text. Each test closes the player with Done before clearing the window's root.
 */
#include "platform/media/MoviePlayerViewController.h"

#include "tests/platform/media/ReplayChecks.h"
#include "tests/platform/ui/UiTestFixture.h"

#include "platform/core/FileURL.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"

#include <QDir>

#include <cstdlib>

namespace {

class MoviePlayerViewControllerTest : public UiTest {
protected:
    // Presents the player on `movie` over a portrait-only screen and waits for its first
    // report of the playing movie.
    std::shared_ptr<MoviePlayerViewController> present(const std::string& movie)
    {
        // A new root for each presentation gives the modal screen something to present from.
        root = std::make_shared<ViewController>();
        window->setRootViewController(root);
        auto screen = std::make_shared<MoviePlayerViewController>(FileURL::fromPath(movie));
        root->presentModalViewController(screen, true);
        // Advances the driver's clock one second so the presentation can finish.
        driver().advance(1.0);
        // remainingTime has a value only once a position is known. The screen is returned even if
        // the wait fails, which is recorded as a test failure.
        EXPECT_TRUE(RunLoop::runUntil([&] { return screen->player()->remainingTime().hasValue(); }, kReplayDeadlineSeconds));
        return screen;
    }

    void close(MoviePlayerViewController& screen)
    {
        // Done sits on the control bar, not the playback bar; the one-second advance lets the
        // dismissal finish.
        driver().tap(*screen.controlBar()->viewForItem(screen.doneButtonItem().get()));
        driver().advance(1.0);
    }

    void tapPlayPause(MoviePlayerViewController& screen)
    {
        // The bar takes its new item at its next layout.
        driver().runPending();
        // The button is looked up anew on each tap. A failed ASSERT here leaves only this helper,
        // and the test goes on.
        auto button = screen.playbackBar()->viewForItem(screen.playPauseButtonItem().get());
        ASSERT_TRUE(button);
        driver().tap(*button);
    }

    // The slider's thumb, and a point at `fraction` of its travel, on the screen.
    static QPointF thumbPoint(const Slider& slider)
    {
        const QRectF bounds = slider.bounds();
        // The thumb's centre at the slider's current value, in slider coordinates, is mapped to
        // the screen.
        return TestDriver::screenPoint(slider, slider.thumbRectForBounds(bounds, slider.trackRectForBounds(bounds), slider.value()).center());
    }
    static QPointF travelPoint(const Slider& slider, double fraction)
    {
        const QRectF bounds = slider.bounds();
        const QRectF thumb = slider.thumbRectForBounds(bounds, slider.trackRectForBounds(bounds), slider.value());
        // The thumb's centre moves from half its width to the bounds' width less half of it. With
        // bounds 200 wide and a thumb 20 wide, fraction 0.5 gives 10 + 0.5 × 180 = 100.
        const double x = thumb.width() / 2 + fraction * (bounds.width() - thumb.width());
        return TestDriver::screenPoint(slider, QPointF(x, bounds.center().y()));
    }

    // With QUELVARIN_SNAPSHOT_DIR set, the screen goes there as <name>.png for a person to
    // look at.
    void saveSnapshotForViewing(const std::string& name)
    {
        const char* folder = std::getenv("QUELVARIN_SNAPSHOT_DIR");
        // An unset or empty variable saves nothing.
        if (!folder || !*folder)
            return;
        QDir().mkpath(folder);
        EXPECT_TRUE(driver().saveSnapshot(std::string(folder) + "/" + name + ".png", 2.0));
    }

    static int seconds(const std::string& clockText)
    {
        // Takes the digits after the last colon: "-00:02" gives 2 and "03:12" gives 12. Text with
        // no colon gives -1.
        const auto colon = clockText.rfind(':');
        return colon == std::string::npos ? -1 : std::atoi(clockText.c_str() + colon + 1);
    }

    std::shared_ptr<ViewController> root;
};

TEST_F(MoviePlayerViewControllerTest, playAfterTheEndPlaysTheMovieAgainFromItsStart)
{
    const std::string movie = folder() + "/movie.mp4";
    ASSERT_TRUE(makeTestVideo(movie, { "red", "blue" }, 1.0, 160, 120));
    auto screen = present(movie);
    const MediaPlayer& media = *screen->player();
    // Waits for the movie to end on its blue second.
    ASSERT_TRUE(RunLoop::runUntil([&] { return endedOnBlue(media); }, kReplayDeadlineSeconds));

    // Playing after the end replays from the start, so the red second is seen again.
    tapPlayPause(*screen);
    ASSERT_TRUE(RunLoop::runUntil([&] { return playsTheRedSecond(media); }, kReplayDeadlineSeconds));
    ASSERT_TRUE(RunLoop::runUntil([&] { return endedOnBlue(media); }, kReplayDeadlineSeconds));
    close(*screen);
    window->setRootViewController(nullptr);
}

TEST_F(MoviePlayerViewControllerTest, draggingThePositionThumbShowsItsTimesAndSeeksThereOnLifting)
{
    // Eight seconds long.
    const std::string movie = folder() + "/long.m4v";
    // Eight colours of one second each.
    ASSERT_TRUE(makeTestVideo(movie, { "red", "green", "blue", "white", "black", "yellow", "gray", "cyan" }, 1.0, 160, 120));
    auto screen = present(movie);
    const MediaPlayer& media = *screen->player();
    // The movie is playing after present, so this tap pauses it.
    tapPlayPause(*screen);
    ASSERT_TRUE(RunLoop::runUntil([&] { return media.state() == MediaPlayerState::Paused; }, kReplayDeadlineSeconds));
    driver().runPending();
    ASSERT_LT(media.time().milliseconds(), 4000) << "paused early enough to tell a seek from playing on";
    EXPECT_EQ(screen->elapsedTimeLabel()->text(), media.time().stringValue());
    EXPECT_EQ(screen->remainingTimeLabel()->text(), media.remainingTime().stringValue());

    const Slider& slider = *screen->positionSlider();
    driver().touchDown(thumbPoint(slider));
    driver().touchMove(travelPoint(slider, 0.5));
    driver().touchMove(travelPoint(slider, 0.7));
    // Under the finger the times are those at the thumb, 5.6 s into the eight.
    EXPECT_EQ(seconds(screen->elapsedTimeLabel()->text()), 5) << screen->elapsedTimeLabel()->text();
    EXPECT_EQ(screen->remainingTimeLabel()->text().substr(0, 1), "-");
    EXPECT_EQ(seconds(screen->remainingTimeLabel()->text()), 2) << screen->remainingTimeLabel()->text();
    EXPECT_LT(media.time().milliseconds(), 4000) << "nothing seeks before the finger lifts";
    driver().touchUp(travelPoint(slider, 0.7));

    // The paused movie stands at the thumb's place, and the bar says where.
    ASSERT_TRUE(RunLoop::runUntil([&] { return media.time().milliseconds() >= 5000; }, kReplayDeadlineSeconds));
    driver().runPending();
    EXPECT_EQ(media.state(), MediaPlayerState::Paused);
    EXPECT_EQ(screen->elapsedTimeLabel()->text(), media.time().stringValue());
    EXPECT_EQ(screen->remainingTimeLabel()->text(), media.remainingTime().stringValue());
    // Once paused there, the slider and the player agree on the position.
    EXPECT_NEAR(screen->positionSlider()->value(), media.position(), 1e-6);

    // The engine went there: played on, its own next report is from there, not from where it
    // was paused.
    const int64_t seekedTo = media.time().milliseconds();
    tapPlayPause(*screen);
    // A new time report shows playback resumed from the seek target.
    ASSERT_TRUE(RunLoop::runUntil([&] { return media.time().milliseconds() != seekedTo; }, kReplayDeadlineSeconds));
    EXPECT_GE(media.time().milliseconds(), 5000);
    close(*screen);
    window->setRootViewController(nullptr);
}

TEST_F(MoviePlayerViewControllerTest, draggingThePositionThumbWhilePlayingMovesThePlaybackThereAndPlaysOn)
{
    // Four minutes: playing on from the start cannot reach the last minute while the test
    // waits, so a picture from there comes only from the seek.
    const std::string movie = folder() + "/long.mp4";
    // Four colours of one minute each.
    ASSERT_TRUE(makeTestVideo(movie, { "red", "green", "blue", "white" }, 60.0, 160, 120));
    auto screen = present(movie);
    const MediaPlayer& media = *screen->player();
    ASSERT_TRUE(RunLoop::runUntil([&] { return showsColourAtTime(media, Qt::red, 0, 60'000); }, kReplayDeadlineSeconds));
    ASSERT_EQ(media.state(), MediaPlayerState::Playing);
    driver().runPending();

    const Slider& slider = *screen->positionSlider();
    driver().touchDown(thumbPoint(slider));
    driver().touchMove(travelPoint(slider, 0.5));
    driver().touchMove(travelPoint(slider, 0.8));
    driver().touchUp(travelPoint(slider, 0.8));

    // 0.8 of four minutes is 3:12, in the white minute.
    ASSERT_TRUE(RunLoop::runUntil([&] { return showsColourAtTime(media, Qt::white, 180'000, 240'000); }, kReplayDeadlineSeconds))
        << media.time().stringValue();
    const int64_t seekedTo = media.time().milliseconds();
    // At least 3:05, well past where the white minute starts at 3:00.
    EXPECT_GE(seekedTo, 185'000);
    ASSERT_TRUE(RunLoop::runUntil([&] { return media.time().milliseconds() >= seekedTo + 500; }, kReplayDeadlineSeconds))
        << "plays on from there";
    EXPECT_EQ(media.state(), MediaPlayerState::Playing);
    driver().runPending();
    // A little under 0.8, so small drift after the seek still passes.
    EXPECT_GE(screen->positionSlider()->value(), 0.77) << "the thumb stays at the new place";
    EXPECT_EQ(screen->elapsedTimeLabel()->text().substr(0, 3), "03:") << screen->elapsedTimeLabel()->text();
    close(*screen);
    window->setRootViewController(nullptr);
}

TEST_F(MoviePlayerViewControllerTest, turnsWithTheDeviceOverTheWholeScreenAndATapHidesTheBars)
{
    const std::string movie = folder() + "/movie.mov";
    ASSERT_TRUE(makeTestVideo(movie, { "red", "blue" }, 1.0, 320, 180));
    auto screen = present(movie);
    // The status bar is hidden while the player is shown.
    EXPECT_TRUE(Application::shared().isStatusBarHidden());
    EXPECT_EQ(screen->view()->frame(), QRectF(0, 0, 320, 480));
    const double portraitSlider = screen->positionSlider()->frame().width();
    driver().runPending();
    saveSnapshotForViewing("movie-player-portrait");

    driver().turnDevice(DeviceOrientation::LandscapeLeft);
    // Turning to LandscapeLeft swaps the screen to 480x320, and the player's views follow it.
    EXPECT_EQ(Screen::bounds(), QRectF(0, 0, 480, 320));
    EXPECT_EQ(screen->view()->frame(), QRectF(0, 0, 480, 320));
    EXPECT_EQ(screen->movieView()->frame(), QRectF(0, 0, 480, 320));
    EXPECT_EQ(screen->controlBar()->frame(), QRectF(0, 0, 480, Toolbar::barHeight));
    EXPECT_EQ(screen->playbackBar()->frame(), QRectF(0, 320 - Toolbar::barHeight, 480, Toolbar::barHeight));
    // The slider takes the new width; the times stay whole at both ends.
    EXPECT_EQ(screen->positionSlider()->frame().width(), portraitSlider + 160);
    const QRectF remaining = screen->remainingTimeLabel()->convertRectToView(screen->remainingTimeLabel()->bounds(), nullptr);
    // The remaining-time label still ends within the 480-point width.
    EXPECT_LE(remaining.right(), 480);
    const QRectF done = screen->controlBar()->viewForItem(screen->doneButtonItem().get())->frame();
    EXPECT_LE(done.right(), screen->positionBar()->frame().left());
    // The clip is only two seconds long, so either its red second or its blue ending is accepted.
    ASSERT_TRUE(RunLoop::runUntil([&] { return playsTheRedSecond(*screen->player()) || endedOnBlue(*screen->player()); }, kReplayDeadlineSeconds));
    driver().runPending();
    saveSnapshotForViewing("movie-player-landscape");

    // Each tap on the movie view toggles both bars.
    driver().tap(*screen->movieView());
    EXPECT_TRUE(screen->areControlsHidden());
    EXPECT_TRUE(screen->controlBar()->isHidden());
    EXPECT_TRUE(screen->playbackBar()->isHidden());
    driver().tap(*screen->movieView());
    EXPECT_FALSE(screen->controlBar()->isHidden());
    EXPECT_FALSE(screen->playbackBar()->isHidden());

    // Closed, the portrait-only screen below turns the interface back, with its status bar.
    close(*screen);
    // A further second lets the interface turn back to portrait before the bounds are checked.
    driver().advance(1.0);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(Screen::bounds(), QRectF(0, 0, 320, 480));
    EXPECT_FALSE(Application::shared().isStatusBarHidden());
    window->setRootViewController(nullptr);
}

}
