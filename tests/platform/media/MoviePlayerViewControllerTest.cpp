#include "platform/media/MoviePlayerViewController.h"

#include "tests/platform/media/ReplayChecks.h"
#include "tests/platform/ui/UiTestFixture.h"

#include "platform/core/FileURL.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"

namespace {

using MoviePlayerViewControllerTest = UiTest;

TEST_F(MoviePlayerViewControllerTest, playAfterTheEndPlaysTheMovieAgainFromItsStart)
{
    const std::string movie = folder() + "/movie.mp4";
    ASSERT_TRUE(makeTestVideo(movie, { "red", "blue" }, 1.0, 160, 120));
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    auto screen = std::make_shared<MoviePlayerViewController>(FileURL::fromPath(movie));
    root->presentModalViewController(screen, true);
    driver().advance(1.0);
    const MediaPlayer& media = *screen->player();
    ASSERT_TRUE(RunLoop::runUntil([&] { return endedOnBlue(media); }, kReplayDeadlineSeconds));

    // The bar takes its new Play item at its next layout.
    driver().runPending();
    auto play = screen->controlBar()->viewForItem(screen->playPauseButtonItem().get());
    ASSERT_TRUE(play);
    driver().tap(*play);
    ASSERT_TRUE(RunLoop::runUntil([&] { return playsTheRedSecond(media); }, kReplayDeadlineSeconds));
    ASSERT_TRUE(RunLoop::runUntil([&] { return endedOnBlue(media); }, kReplayDeadlineSeconds));
    screen->done();
    driver().advance(1.0);
    window->setRootViewController(nullptr);
}

}
