/*
 * Tests the background queue that makes a video's thumbnail and duration file. A
 * BlockedFrameGrabber holds every frame grab until release() is called. Each test enqueues a clip,
 * or lets a load enqueue it, then turns the main run loop until one grab has started. It acts
 * while that grab is held, then releases it and waits for pendingCount() to fall to zero. The
 * checks cover the main loop staying live during a grab, results landing only after it, and a
 * rename or delete during the grab leaving nothing behind.
 */
#include "tests/Classes/Common/VaultTestFixture.h"
#include "tests/support/BlockedFrameGrabber.h"

#include "Classes/Common/ThumbnailQueue.h"
#include "platform/core/RunLoop.h"

namespace {

class ThumbnailQueueTest : public VaultTest {
protected:
    // Turns the main run loop until no queued item remains, with the wait bounded by the second
    // argument; the assertions treat a false return as failure.
    static bool queueIsDone() { return RunLoop::runUntil([] { return ThumbnailQueue::pendingCount() == 0; }, 20); }
    static std::shared_ptr<Directory> videos() { return FileManager::getDefaultDirectoryForFileType(FileTypeVideo); }
    static bool hasDerivedFiles(const std::string& folder, const std::string& name)
    {
        // Either derived file counts: the thumbnail, or the ".duration_property" file written
        // beside the video.
        return FileSystem::exists(thumbnailIn(folder, name)) || FileSystem::exists(FileSystem::join(folder, name + ".duration_property"));
    }
};

TEST_F(ThumbnailQueueTest, aVideoGetsItsThumbnailAndLengthWhileTheMainThreadRuns)
{
    BlockedFrameGrabber grabber;
    auto clip = fileIn(videos(), "clip.mp4");
    ThumbnailQueue::enqueue(clip);
    // One started grab shows the queue has picked up the clip and is now held inside the grabber.
    ASSERT_TRUE(RunLoop::runUntil([&] { return grabber.grabsStarted() == 1; }));
    // The main loop turns while the grab is held.
    RunLoop::runUntil([] { return false; }, 0.05);
    // The item still counts as pending while its grab is held.
    EXPECT_EQ(ThumbnailQueue::pendingCount(), 1);
    // Nothing derived may be on disk before the grab returns.
    EXPECT_FALSE(hasDerivedFiles(videos()->path(), "clip.mp4"));

    grabber.release();
    ASSERT_TRUE(queueIsDone());
    // The clip is no real video, so this 7 can only be the length the blocked grabber hands back.
    EXPECT_EQ(clip->duration(), 7);
    EXPECT_FALSE(QImage(QString::fromStdString(thumbnailIn(videos()->path(), "clip.mp4")), "png").isNull());
    EXPECT_TRUE(FileManager::loadDurationPropertyForVideo(clip));
}

TEST_F(ThumbnailQueueTest, aFileRenamedOrDeletedMeanwhileKeepsNothing)
{
    using Change = std::function<void(const std::shared_ptr<File>&)>;
    struct Case {
        const char* label;
        bool inOwnFolder;
        Change meanwhile;
    };
    const Case cases[] = {
        { "renamed", false, [](const auto& file) { EXPECT_TRUE(FileManager::renameEntity(file, "renamed.mp4")); } },
        { "deleted", false, [](const auto& file) { EXPECT_TRUE(FileManager::deleteEntity(file)); } },
        { "its folder deleted", true, [](const auto& file) { EXPECT_TRUE(FileManager::deleteEntity(file->parentDirectory())); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The folder-deletion case uses its own user folder, so the fixed Videos folder is never
        // the one removed.
        auto folder = c.inOwnFolder ? userFolder("Trip") : videos();
        BlockedFrameGrabber grabber;
        auto clip = fileIn(folder, "clip.mp4");
        ThumbnailQueue::enqueue(clip);
        ASSERT_TRUE(RunLoop::runUntil([&] { return grabber.grabsStarted() == 1; }));
        // Applied after the grab started and before release, so the queue finishes work on an
        // entry that has moved or vanished.
        c.meanwhile(clip);
        grabber.release();
        ASSERT_TRUE(queueIsDone());
        EXPECT_FALSE(hasDerivedFiles(folder->path(), "clip.mp4"));
        // Nothing may follow the file to its new name either.
        EXPECT_FALSE(hasDerivedFiles(folder->path(), "renamed.mp4"));
        EXPECT_EQ(clip->duration(), 0);
        if (c.inOwnFolder) {
            EXPECT_FALSE(FileSystem::exists(folder->path())) << "nothing brings a deleted folder back";
        }
    }
}

TEST_F(ThumbnailQueueTest, theLoadDoesNotWaitForAVideo)
{
    FileSystem::createDirectory(inVault("Videos"));
    writeFile(inVault("Videos/clip.mp4"), "not really a video");
    BlockedFrameGrabber grabber;
    // With the grab held, the load still finishes on the main thread and lists the video.
    auto clip = FileManager::getRootDirectory()->getSubdirectoryWithName("Videos")->getSubfileWithName("clip.mp4");
    ASSERT_TRUE(clip);
    ASSERT_TRUE(RunLoop::runUntil([&] { return grabber.grabsStarted() == 1; }));
    EXPECT_EQ(clip->duration(), 0);

    grabber.release();
    ASSERT_TRUE(queueIsDone());
    EXPECT_EQ(clip->duration(), 7);
    EXPECT_TRUE(FileSystem::exists(inVault("Videos/clip.mp4.duration_property")));
}

}
