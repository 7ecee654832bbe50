/*
 * Tests MediaPlayer's clock text and time arithmetic, the engine's option filter, and playback of
 * generated clips. The pure helpers are checked against tables of cases. The clip tests build
 * files in a temporary directory and give each player a fresh PlayerRecorder as its delegate. Each
 * then spins the RunLoop until a condition holds or a deadline in seconds passes.
 */
#include "platform/media/MediaEngine.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/VideoOutputView.h"
#include "tests/support/MediaFixtures.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

TEST(MediaTimeText, readsAsTheClockShowsIt)
{
    struct Case {
        std::optional<int64_t> milliseconds;
        const char* text;
    };
    // Seconds are truncated, so 59'999 reads 00:59. Hours appear only from one hour up. A negative
    // time keeps its minus even when it truncates to zero, as -500 does.
    const Case cases[] = {
        { std::nullopt, "--:--" },
        { 0, "00:00" },
        { 59'999, "00:59" },
        { 61'000, "01:01" },
        { -3'599'900, "-59:59" },
        { 3'600'000, "1:00:00" },
        { -3'600'000, "-1:00:00" },
        { 36'061'000, "10:01:01" },
        { -500, "-00:00" },
    };
    for (const auto& c : cases) {
        // A missing value becomes MediaTime::none(), which reads "--:--".
        MediaTime time = c.milliseconds ? MediaTime(*c.milliseconds) : MediaTime::none();
        // -1 is printed for the none case only to label a failure.
        EXPECT_EQ(time.stringValue(), c.text) << (c.milliseconds ? *c.milliseconds : -1);
    }
}

TEST(MediaPlayerTimes, remainingTimeNeedsAPositionAndJumpsStayInTheMedia)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The remaining time is derived from elapsed time and position; a position of zero, NaN,
    // infinity or below zero gives none.
    EXPECT_EQ(MediaPlayer::remainingTimeFor(10'000, 0), MediaTime::none()) << "nothing to divide by at the start";
    EXPECT_EQ(MediaPlayer::remainingTimeFor(10'000, nan), MediaTime::none());
    EXPECT_EQ(MediaPlayer::remainingTimeFor(10'000, inf), MediaTime::none());
    EXPECT_EQ(MediaPlayer::remainingTimeFor(10'000, -0.5f), MediaTime::none());
    // 30'000 ms at position 0.5 makes a 60'000 ms whole, so -30'000 remains. At 0.25 the whole is
    // 120'000, so -90'000 remains.
    EXPECT_EQ(MediaPlayer::remainingTimeFor(30'000, 0.5f), MediaTime(-30'000));
    EXPECT_EQ(MediaPlayer::remainingTimeFor(30'000, 0.25f), MediaTime(-90'000));
    // At the end nothing remains, and the text is "00:00" with no minus.
    EXPECT_EQ(MediaPlayer::remainingTimeFor(30'000, 1.0f).stringValue(), "00:00");

    // The jump adds the offset to the time, and the result is clamped at zero; no upper clamp is
    // tested here.
    EXPECT_EQ(MediaPlayer::jumpTarget(90'000, 60'000), 150'000);
    EXPECT_EQ(MediaPlayer::jumpTarget(90'000, -60'000), 30'000);
    EXPECT_EQ(MediaPlayer::jumpTarget(20'000, -60'000), 0) << "never before the start";
    EXPECT_EQ(MediaPlayer::jumpTarget(-1, 60'000), 60'000) << "an unknown time counts as the start";
}

TEST(MediaEngineOptionList, leavesOutWhatTheEngineDoesNotKnow)
{
    // Unknown options are dropped, and the rest keep their order.
    EXPECT_EQ(MediaEngine::knownOptions({ "--no-color", "--no-such-engine-option", "--verbose=-1" }),
        (std::vector<std::string> { "--no-color", "--verbose=-1" }));
}

// Records what the player tells its delegate, and on which thread.
class PlayerRecorder : public MediaPlayerDelegate {
public:
    // onMain sticks at false once any report comes off the main thread.
    void mediaPlayerTimeChanged(MediaPlayer& player) override
    {
        ++timeReports;
        onMain = onMain && isMainThread();
        lastTime = player.time();
        lastRemaining = player.remainingTime();
    }
    void mediaPlayerStateChanged(MediaPlayer& player) override
    {
        onMain = onMain && isMainThread();
        states.push_back(player.state());
    }
    bool saw(MediaPlayerState state) const { return std::find(states.begin(), states.end(), state) != states.end(); }

    int timeReports { 0 };
    bool onMain { true };
    MediaTime lastTime;
    MediaTime lastRemaining;
    std::vector<MediaPlayerState> states;
};

class MediaPlayerClips : public ::testing::Test {
protected:
    std::string pathFor(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
    std::shared_ptr<PlayerRecorder> recorder = std::make_shared<PlayerRecorder>();
};

TEST_F(MediaPlayerClips, playsAClipHeadlessIntoItsViewWithTimeReportsOnTheMainThread)
{
    // Two seconds: one red second, then one blue.
    ASSERT_TRUE(makeTestVideo(pathFor("clip.avi"), { "red", "blue" }, 1.0, 160, 120));
    auto view = std::make_shared<View>(QRectF(0, 0, 320, 240));
    auto player = MediaPlayer::create();
    player->setDelegate(recorder);
    // setDrawable places the player's videoOutputView inside the given view.
    player->setDrawable(view);
    ASSERT_TRUE(player->videoOutputView());
    EXPECT_EQ(player->videoOutputView()->superview(), view);
    EXPECT_EQ(player->state(), MediaPlayerState::Stopped);
    EXPECT_FALSE(player->time().hasValue());

    player->setMedia(pathFor("clip.avi"));
    player->play();
    // Waits up to 20 s for at least three time reports and more than three pictures shown.
    ASSERT_TRUE(RunLoop::runUntil([&] { return recorder->timeReports >= 3 && player->videoOutputView()->picturesShown() > 3; }, 20));
    EXPECT_TRUE(recorder->saw(MediaPlayerState::Playing));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(recorder->onMain);
    EXPECT_TRUE(recorder->lastTime.hasValue());
    ASSERT_TRUE(recorder->lastRemaining.hasValue());
    // Remaining time is counted down as a value at or below zero.
    EXPECT_LE(recorder->lastRemaining.milliseconds(), 0);
    EXPECT_GT(player->position(), 0.0f);
    const QImage& picture = player->videoOutputView()->picture();
    EXPECT_EQ(picture.size(), QSize(160, 120));
    EXPECT_TRUE(player->isSeekable());

    // With "--play-and-pause" the engine holds the last picture at the end.
    ASSERT_TRUE(RunLoop::runUntil([&] { return player->state() == MediaPlayerState::Paused; }, 20));
    EXPECT_TRUE(similarColours(centreColour(player->videoOutputView()->picture()), Qt::blue));
    // A picture can be decoded without being shown, never the other way round.
    EXPECT_GE(player->picturesDecoded(), player->videoOutputView()->picturesShown());

    player->stop();
    ASSERT_TRUE(RunLoop::runUntil([&] { return player->state() == MediaPlayerState::Stopped; }, 10));
}

TEST_F(MediaPlayerClips, garbageEndsInTheErrorStateAndThePlayerStaysUsable)
{
    QFile garbage(dir.filePath("garbage.avi"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(16384, 'q'));
    garbage.close();
    auto player = MediaPlayer::create();
    player->setDelegate(recorder);
    player->setDrawable(std::make_shared<View>(QRectF(0, 0, 100, 100)));
    player->setMedia(pathFor("garbage.avi"));
    player->play();
    // Garbage goes to the Error state rather than ending or staying Stopped.
    ASSERT_TRUE(RunLoop::runUntil([&] { return player->state() == MediaPlayerState::Error; }, 20));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->remainingTime().hasValue());
    // Nothing to seek in: the jumps leave it where it is.
    player->jumpForward();
    player->jumpBackward();
    // The position stays at zero after both jumps.
    EXPECT_EQ(player->position(), 0.0f);

    ASSERT_TRUE(makeTestVideo(pathFor("after.avi"), { "green" }, 0.5, 64, 48));
    // The same player takes new media after the error.
    player->setMedia(pathFor("after.avi"));
    player->play();
    EXPECT_TRUE(RunLoop::runUntil([&] { return player->state() == MediaPlayerState::Playing; }, 20));
}

TEST_F(MediaPlayerClips, aPlayerReleasedWhilePlayingHearsNothingMore)
{
    ASSERT_TRUE(makeTestVideo(pathFor("clip.avi"), { "red" }, 2.0, 64, 48));
    auto view = std::make_shared<View>(QRectF(0, 0, 64, 48));
    auto player = MediaPlayer::create();
    player->setDelegate(recorder);
    player->setDrawable(view);
    player->setMedia(pathFor("clip.avi"));
    player->play();
    ASSERT_TRUE(RunLoop::runUntil([&] { return recorder->timeReports > 0; }, 20));
    player->pause(); // handed to a background thread, which keeps the engine while it works
    player.reset();
    const int reports = recorder->timeReports;
    // The condition is never true, so this runs the loop for the full 0.3 s to let any late report
    // arrive.
    RunLoop::runUntil([] { return false; }, 0.3);
    EXPECT_EQ(recorder->timeReports, reports);
}

TEST_F(MediaPlayerClips, volumeIsKeptWithinTheEnginesScale)
{
    // An audio-only player starts at volume 100.
    auto player = MediaPlayer::create(MediaPlayer::Output::AudioOnly);
    EXPECT_EQ(player->audioVolume(), 100u);
    player->setAudioVolume(150);
    EXPECT_EQ(player->audioVolume(), 150u);
    player->setAudioVolume(5000);
    // 150 is kept as set, while 5000 is clamped to maximumVolume.
    EXPECT_EQ(player->audioVolume(), MediaPlayer::maximumVolume);
}

}
