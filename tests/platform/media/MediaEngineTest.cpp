#include "platform/media/MediaDurationParser.h"
#include "platform/media/MediaEngine.h"
#include "platform/media/VideoFrameGrabber.h"
#include "tests/support/MediaFixtures.h"

#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vlc/vlc.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

TEST(MediaEngineOptions, defaultsAndTheApplicationsOwnList)
{
    QByteArray audioOutput = qgetenv("QUELVARIN_AUDIO_OUTPUT");
    qunsetenv("QUELVARIN_AUDIO_OUTPUT");
    auto defaults = MediaEngine::defaultOptions();
    EXPECT_EQ(defaults.size(), 7u);
    EXPECT_EQ(defaults.front(), "--play-and-pause");
    // The decoder option goes to the engine under its current name.
    auto effective = MediaEngine::effectiveOptions();
    EXPECT_EQ(effective.back(), "--avcodec-skiploopfilter=4");
    EXPECT_EQ(std::vector<std::string>(effective.begin(), effective.end() - 1),
        std::vector<std::string>(defaults.begin(), defaults.end() - 1));

    QTemporaryDir resources;
    Value info;
    info.set("MediaEngineOptions", Value::Array { "--no-color", "--ffmpeg-threads=2" });
    ASSERT_TRUE(PropertyList::writeFile(resources.filePath("Info.plist").toStdString(), info));
    Paths::setResourcesDirectory(resources.path().toStdString());
    EXPECT_EQ(MediaEngine::effectiveOptions(), (std::vector<std::string> { "--no-color", "--avcodec-threads=2" }));

    // The machine's sound output setting comes last, so it wins over the application's list;
    // anything but a module name is ignored.
    struct Case {
        const char* setting;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        { "adummy", { "--no-color", "--avcodec-threads=2", "--aout=adummy" } },
        { "pulse", { "--no-color", "--avcodec-threads=2", "--aout=pulse" } },
        { "", { "--no-color", "--avcodec-threads=2" } },
        { "adummy --vout=x", { "--no-color", "--avcodec-threads=2" } },
        { "alsa,pulse", { "--no-color", "--avcodec-threads=2" } },
        { "--video-filter=x", { "--no-color", "--avcodec-threads=2" } },
    };
    for (const auto& c : cases) {
        qputenv("QUELVARIN_AUDIO_OUTPUT", c.setting);
        EXPECT_EQ(MediaEngine::effectiveOptions(), c.options) << c.setting;
    }
    Paths::setResourcesDirectory("");
    if (audioOutput.isNull())
        qunsetenv("QUELVARIN_AUDIO_OUTPUT");
    else
        qputenv("QUELVARIN_AUDIO_OUTPUT", audioOutput);
}

TEST(MediaEngineInstances, theSilentEngineIsItsOwnInstance)
{
    libvlc_instance_t* silent = MediaEngine::silentInstance();
    ASSERT_NE(silent, nullptr);
    EXPECT_NE(silent, MediaEngine::sharedInstance());
    EXPECT_EQ(MediaEngine::silentInstance(), silent);
    // One option the engine refused would make every start of it probe option by option.
    EXPECT_EQ(MediaEngine::knownOptions(MediaEngine::pictureOnlyOptions()), MediaEngine::pictureOnlyOptions());
}

class MediaEngineClips : public ::testing::Test {
protected:
    std::string pathFor(const char* name) const { return dir.filePath(name).toStdString(); }
    void writeGarbage(const char* name)
    {
        QFile garbage(dir.filePath(name));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(8192, 'q'));
    }
    QTemporaryDir dir;
};

TEST_F(MediaEngineClips, grabsTheKeyFrameBeforeTheAskedTimeScaledDown)
{
    ASSERT_TRUE(makeTestVideo(pathFor("clip.mp4"), { "red", "blue" }, 1.5, 320, 180));
    auto grabbed = VideoFrameGrabber::grabFrame(pathFor("clip.mp4"), 2.0, 100);
    ASSERT_FALSE(grabbed.frame.isNull());
    EXPECT_FALSE(grabbed.timedOut);
    EXPECT_EQ(grabbed.frame.size(), QSize(178, 100));
    EXPECT_TRUE(similarColours(centreColour(grabbed.frame), Qt::blue)) << centreColour(grabbed.frame).name().toStdString();
    EXPECT_NEAR(grabbed.durationSeconds, 3.0, 0.2);

    auto start = VideoFrameGrabber::grabFrame(pathFor("clip.mp4"), 0, 0);
    EXPECT_EQ(start.frame.size(), QSize(320, 180));
    EXPECT_TRUE(similarColours(centreColour(start.frame), Qt::red));

    // Asked past the end, every container gives its first frame (Matroska used to show grey).
    ASSERT_TRUE(makeTestVideo(pathFor("short.mkv"), { "green" }, 2.0, 160, 120));
    ASSERT_TRUE(makeTestVideo(pathFor("short.avi"), { "green" }, 2.0, 160, 120));
    const std::pair<const char*, QColor> firstFrames[] = { { "clip.mp4", Qt::red }, { "short.mkv", QColor("green") },
        { "short.avi", QColor("green") } };
    for (const auto& [name, colour] : firstFrames) {
        auto past = VideoFrameGrabber::grabFrame(pathFor(name), 10.0, 100);
        ASSERT_FALSE(past.frame.isNull()) << name;
        EXPECT_TRUE(similarColours(centreColour(past.frame), colour)) << name << ": " << centreColour(past.frame).name().toStdString();
    }

    auto length = MediaDurationParser::durationOfFile(pathFor("clip.mp4"));
    ASSERT_TRUE(length);
    EXPECT_NEAR(*length, 3.0, 0.2);
}

TEST_F(MediaEngineClips, brokenFilesAndDeadlinesGiveNoFrame)
{
    writeGarbage("garbage.avi");
    auto broken = VideoFrameGrabber::grabFrame(pathFor("garbage.avi"), 2.0, 100);
    EXPECT_TRUE(broken.frame.isNull());
    EXPECT_FALSE(broken.timedOut);
    EXPECT_EQ(MediaDurationParser::durationOfFile(pathFor("garbage.avi")), std::nullopt);
    EXPECT_TRUE(VideoFrameGrabber::grabFrame(pathFor("missing.avi"), 2.0, 100).frame.isNull());

    ASSERT_TRUE(makeTestVideo(pathFor("clip.avi"), { "red" }, 1.0));
    auto late = VideoFrameGrabber::grabFrame(pathFor("clip.avi"), 0, 100, 0.0);
    EXPECT_TRUE(late.timedOut);
    EXPECT_TRUE(late.frame.isNull());
}

// The engine takes a file of garbage for a stream it can play: the player starts, finds
// nothing and pauses at the end. On a busy machine all of that can happen before the grabbing
// thread runs again after telling the player to go; here the grab is held back until it has.
TEST_F(MediaEngineClips, aBrokenFileEndingBeforeTheGrabWaitsIsAnsweredAtOnce)
{
    writeGarbage("garbage.avi");
    struct PlayerPauses {
        std::mutex mutex;
        std::condition_variable changed;
        int seen { 0 };
        int awaited { 0 };
    };
    // One per player the grabs make; they live until the players are gone.
    std::vector<std::unique_ptr<PlayerPauses>> players;
    bool engineRanAhead = true;
    VideoFrameGrabber::setStepObserver([&](VideoFrameGrabber::Step step, libvlc_media_player_t* player) {
        if (step == VideoFrameGrabber::Step::PlayerMade) {
            players.push_back(std::make_unique<PlayerPauses>());
            libvlc_event_attach(libvlc_media_player_event_manager(player), libvlc_MediaPlayerPaused,
                [](const libvlc_event_t*, void* opaque) {
                    auto* pauses = static_cast<PlayerPauses*>(opaque);
                    std::lock_guard lock(pauses->mutex);
                    ++pauses->seen;
                    pauses->changed.notify_all();
                },
                players.back().get());
            return;
        }
        // On this file every command ends in one pause: at the start when the player starts
        // paused to seek, at the end of the file otherwise.
        PlayerPauses& pauses = *players.back();
        std::unique_lock lock(pauses.mutex);
        ++pauses.awaited;
        engineRanAhead = pauses.changed.wait_for(lock, std::chrono::seconds(60), [&] { return pauses.seen >= pauses.awaited; })
            && engineRanAhead;
    });
    // Seeking first (and then trying the first frame), and the first frame at once.
    for (double atSeconds : { 2.0, 0.0 }) {
        auto broken = VideoFrameGrabber::grabFrame(pathFor("garbage.avi"), atSeconds, 100);
        EXPECT_TRUE(broken.frame.isNull()) << atSeconds;
        EXPECT_FALSE(broken.timedOut) << atSeconds;
    }
    VideoFrameGrabber::setStepObserver({});
    EXPECT_TRUE(engineRanAhead);
    EXPECT_EQ(players.size(), 3u);
    // The players are released in the background, still reporting to their counts.
    EXPECT_TRUE(MediaEngine::waitForBackgroundReleases(60));
}

}
