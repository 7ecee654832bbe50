/*
 * Exercises the media library's parser and thumbnailer queues against real files. The first test
 * checks that both queues share one operation queue, add a file only once and refuse a file marked
 * unsafe. The second catalogues clips made by ffmpeg and checks the parsed tracks, duration and
 * thumbnail, then the marks left on an unreadable file and its reparse once repaired. The last two
 * check the crash guard around the engine: quitting mid-work must clear every in-progress flag,
 * and a process killed with a file in the engine must leave that file unsafe at the next start.
 * The kill test reruns this binary filtered to the child test, points the child at the fixture's
 * home through an environment variable, and waits for a line on the child's standard output.
 */
#include "tests/MediaLibrary/MediaLibraryFixture.h"

#include "MediaLibrary/QBCrashPreventer.h"
#include "platform/core/NotificationCenter.h"

#include <QCoreApplication>
#include <QProcess>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// A short clip through ffmpeg: a test pattern of the given size and one audio track per
// entry of `audio` (channels, sample rate).
bool makeClip(const std::string& path, int width, int height, const std::vector<std::pair<int, int>>& audio)
{
    // Input 0 is a 10 fps, two-second test pattern. Each audio entry adds another two-second sine
    // input at its sample rate, so { { 2, 44100 }, { 1, 22050 } } makes inputs 1 and 2.
    QStringList arguments { "-y", "-loglevel", "error", "-f", "lavfi", "-i",
        QString("testsrc=size=%1x%2:rate=10:duration=2").arg(width).arg(height) };
    for (auto& [channels, rate] : audio)
        arguments << "-f" << "lavfi" << "-i" << QString("sine=frequency=440:sample_rate=%1:duration=2").arg(rate);
    // Every input is mapped into the one output. The channel count of audio entry i is set on
    // output audio stream i, which here gives -ac:a:0 2 and -ac:a:1 1.
    arguments << "-map" << "0";
    for (size_t i = 0; i < audio.size(); ++i) {
        arguments << "-map" << QString::number(i + 1);
        arguments << QString("-ac:a:%1").arg(i) << QString::number(audio[i].first);
    }
    arguments << "-c:v" << "mpeg4" << "-c:a" << "aac" << QString::fromStdString(path);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", arguments);
    // Waits up to 60 seconds. A timeout or a non-zero exit prints ffmpeg's errors and returns
    // false, so the caller's ASSERT stops the test.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg: %s\n", ffmpeg.readAllStandardError().constData());
        return false;
    }
    return true;
}

using QBWorkQueuesTest = MediaLibraryFixture;

TEST_F(QBWorkQueuesTest, aFileIsQueuedOnceAndAnUnsafeFileNotAtAll)
{
    std::string path = documentWithSize("Once.avi");
    library()->addFilePath(path);
    auto file = fileAt(path);
    auto& parser = QBFileParserQueue::sharedFileParserQueue();
    auto& thumbnailer = QBThumbnailerQueue::sharedThumbnailerQueue();
    EXPECT_EQ(thumbnailer.queue(), parser.queue()) << "both kinds of work share one queue";
    // Taken after addFilePath has already queued the file, so the count must stay the same when
    // the same file is added again.
    const size_t queued = parser.queue()->operationCount();
    parser.addFile(file);
    thumbnailer.addFile(file);
    EXPECT_EQ(parser.queue()->operationCount(), queued) << "the file already waits for both";

    // Inserted straight into the context with only a URL rather than through the library, so
    // nothing queues it before the check.
    auto unsafe = context()->insert<QBFile>("File");
    unsafe->setValueForKey("url", QBFile::fileURLStringFromPath(documentWithSize("Unsafe.avi")));
    unsafe->setIsSafe(false);
    // Both queues are tried through their common base, and each must refuse the file.
    for (QBFileWorkQueue* queue : { static_cast<QBFileWorkQueue*>(&parser), static_cast<QBFileWorkQueue*>(&thumbnailer) }) {
        queue->addFile(unsafe);
        EXPECT_FALSE(queue->hasOperationForFile(unsafe));
    }
}

TEST_F(QBWorkQueuesTest, generatedClipsAreParsedAndThumbnailedAndBrokenOnesMarked)
{
    std::string small = FileSystem::join(Paths::documentsDirectory(), "Small.mkv");
    std::string wide = FileSystem::join(Paths::documentsDirectory(), "Wide.mkv");
    // Small gets two audio tracks, stereo at 44100 Hz and mono at 22050 Hz; Wide has video only.
    ASSERT_TRUE(makeClip(small, 640, 480, { { 2, 44100 }, { 1, 22050 } }));
    ASSERT_TRUE(makeClip(wide, 1280, 720, {}));
    std::string broken = FileSystem::join(Paths::documentsDirectory(), "Broken.avi");
    std::ofstream(broken) << std::string(20000, 'z');

    library()->addFilePaths({ small, wide, broken });
    library()->updateDatabase();
    library()->libraryDidAppear();
    // Returns false if the queue does not drain, which stops the test rather than checking
    // half-done work.
    ASSERT_TRUE(waitForIdleQueue());

    auto smallFile = fileAt(small);
    auto tracks = smallFile->objectsForKey("tracks");
    ASSERT_EQ(tracks.size(), 3u);
    std::vector<std::pair<int64_t, int64_t>> audio;
    for (auto& track : tracks) {
        if (track->entityName() == "AudioTrackInformation")
            audio.emplace_back(track->integerForKey("channelsNumber"), track->integerForKey("bitrate"));
    }
    // Track order in the relation is not fixed, so the pairs are sorted, channels first: (1,
    // 22050) comes before (2, 44100).
    std::sort(audio.begin(), audio.end());
    EXPECT_EQ(audio, (std::vector<std::pair<int64_t, int64_t>> { { 1, 22050 }, { 2, 44100 } }));
    ASSERT_TRUE(smallFile->videoTrack());
    EXPECT_EQ(smallFile->videoTrack()->integerForKey("width"), 640);
    EXPECT_EQ(smallFile->videoTrack()->integerForKey("height"), 480);
    EXPECT_FALSE(smallFile->isHD()) << "640 x 480 = 307,200 pixels";
    EXPECT_TRUE(fileAt(wide)->isHD()) << "1280 x 720 = 921,600 pixels";
    ASSERT_TRUE(smallFile->duration());
    // Duration is in milliseconds: the two-second clip should read about 2000, within 300.
    EXPECT_NEAR(double(*smallFile->duration()), 2000.0, 300.0);
    QImage thumbnail = smallFile->computedThumbnail();
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(std::min(thumbnail.width(), thumbnail.height()), 240);
    EXPECT_FALSE(smallFile->thumbnailTimeouted());
    EXPECT_FALSE(smallFile->isBeingParsed());

    auto brokenFile = fileAt(broken);
    // The unreadable file ends with no tracks, a timed-out thumbnail and its in-progress flag
    // cleared.
    EXPECT_TRUE(brokenFile->objectsForKey("tracks").empty());
    EXPECT_TRUE(brokenFile->thumbnailTimeouted());
    EXPECT_FALSE(brokenFile->hasThumbnail());
    EXPECT_FALSE(brokenFile->isBeingParsed());
    EXPECT_TRUE(brokenFile->isSafe()) << "a failure in the engine is no crash";

    // The file is repaired: a new parse replaces the tracks, a new thumbnail clears the mark.
    ASSERT_TRUE(makeClip(broken, 320, 240, { { 2, 48000 } }));
    // Same path, new content: updateDatabase has to notice the change for both kinds of work to
    // run again.
    library()->updateDatabase();
    ASSERT_TRUE(waitForIdleQueue());
    EXPECT_EQ(brokenFile->objectsForKey("tracks").size(), 2u);
    EXPECT_TRUE(brokenFile->hasThumbnail());
    EXPECT_FALSE(brokenFile->thumbnailTimeouted());
    // Tracks whose file relation is empty, that is, records left over from the first parse.
    auto orphans = context()->fetch<ManagedObject>({ "TrackInformation", Predicate::relatedToKey("file", std::nullopt) });
    EXPECT_TRUE(orphans->empty()) << "replaced track records do not linger";
}

// How many records of the store on disk match `condition`, as another reader sees them.
int64_t storedFileCount(const std::string& storePath, const std::string& condition)
{
    // Opens its own read-only connection, so only what the library has saved reaches it. Returns
    // -1 if the open, the prepare or the step fails. The condition is pasted into the SQL text, so
    // callers pass a literal clause.
    sqlite3* db = nullptr;
    int64_t count = -1;
    if (sqlite3_open_v2(storePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        const std::string query = "SELECT count(*) FROM File WHERE " + condition;
        if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    // Runs even when the open failed, because sqlite3_open_v2 can hand back a handle that still
    // has to be released.
    sqlite3_close(db);
    return count;
}

// Says which queue takes the first file ahead of the others; name also prefixes the copied files
// and the trace.
struct WorkInHand {
    const char* name;
    bool thumbnail;
};

TEST_F(QBWorkQueuesTest, aQuitWhileTheEngineWorksEndsTheWorkAndMarksNoFileUnsafe)
{
    std::string clip = FileSystem::join(Paths::documentsDirectory(), "Clip.mkv");
    ASSERT_TRUE(makeClip(clip, 320, 240, { { 2, 44100 } }));
    // Two kinds times three rounds. Round r copies 4r + 1 files, so 1, 5 and 9.
    for (const WorkInHand kind : { WorkInHand { "thumbnail", true }, WorkInHand { "parse", false } }) {
        // Again and again, with more work waiting behind the file each time.
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(kind.name) + " round " + std::to_string(round));
            std::vector<std::string> paths;
            for (int i = 0; i <= 4 * round; ++i) {
                std::string path = FileSystem::join(Paths::documentsDirectory(), kind.name + std::to_string(round) + "-" + std::to_string(i) + ".mkv");
                ASSERT_TRUE(FileSystem::copyItem(clip, path));
                paths.push_back(path);
            }
            library()->addFilePaths(paths);
            auto first = fileAt(paths.front());
            ASSERT_TRUE(first);
            // The other kind of work waits behind the file's.
            (kind.thumbnail ? static_cast<QBFileWorkQueue&>(QBThumbnailerQueue::sharedThumbnailerQueue())
                            : static_cast<QBFileWorkQueue&>(QBFileParserQueue::sharedFileParserQueue()))
                .setHighPriorityForFile(first);
            // Saved before any work starts, so the File rows exist in the store that
            // storedFileCount later reads.
            library()->save();
            library()->libraryDidAppear();
            // Waits up to 60 for the engine to take the first file.
            ASSERT_TRUE(RunLoop::runUntil([&] { return first->isBeingParsed(); }, 60));

            // Quitting here must end the running operation and clear the flag both in memory and
            // in the saved store. A count of -1 would mean the query itself failed.
            library()->applicationWillExit();
            EXPECT_EQ(QBFileParserQueue::sharedFileParserQueue().queue()->runningOperationCount(), 0u)
                << "the work in hand ended before the library let go";
            EXPECT_FALSE(first->isBeingParsed());
            EXPECT_EQ(storedFileCount(library()->storePath(), "isBeingParsed = 1"), 0);

            // The next start takes no file for a crasher.
            QBMediaLibrary::resetSharedMediaLibrary();
            library()->libraryDidDisappear();
            library()->applicationWillStart();
            for (auto& file : allRecords())
                EXPECT_TRUE(file->isSafe()) << file->storedTitle();
        }
    }
}

// The child half of the crash test: catalogues the one file it is given and starts the queue,
// says when the file is in the engine's hands and waits to be killed.
TEST(CrashPreventerChild, parsesUntilKilled)
{
    // Unset in ordinary runs, so this test skips instead of waiting two minutes.
    const char* home = std::getenv("QV_CRASH_CHILD_HOME");
    if (!home)
        GTEST_SKIP() << "runs only as the crash test's child process";
    // Shares the parent's home, and with it the store, so the parent sees what this process saved.
    Paths::setHomeDirectory(home);
    auto library = QBMediaLibrary::sharedMediaLibrary();
    library->libraryDidDisappear();
    library->applicationWillStart();
    std::string path = FileSystem::join(Paths::documentsDirectory(), "Hang.mkv");
    library->addFilePaths({ path });
    library->updateDatabase();
    auto file = QBFile::allFiles()->front();
    auto observation = file->observeKey("isBeingParsed", [](ManagedObject& object, const std::string&) {
        if (!object.boolForKey("isBeingParsed"))
            return;
        // After the whole step, which saves the flag.
        dispatchAsyncMain([] {
            std::printf("IN ENGINE\n");
            // Flushed at once because stdout is a pipe here and the parent is waiting for the
            // line.
            std::fflush(stdout);
        });
    });
    library->libraryDidAppear();
    // The predicate never holds, so this only spins the run loop until the parent kills the
    // process or 120 passes, and then fails.
    RunLoop::runUntil([] { return false; }, 120);
    FAIL() << "was not killed";
}

TEST_F(QBWorkQueuesTest, aFileInTheEngineWhenTheProcessDiesIsUnsafeAtTheNextStart)
{
    // A pipe nobody writes to holds the engine for as long as the child lives.
    std::string path = FileSystem::join(Paths::documentsDirectory(), "Hang.mkv");
    // Opening a named pipe for reading blocks until a writer opens it.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QV_CRASH_CHILD_HOME", m_home.path());
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    child.setProcessEnvironment(environment);
    // Runs this same test binary, filtered down to the child test.
    child.start(QCoreApplication::applicationFilePath(), { "--gtest_filter=CrashPreventerChild.parsesUntilKilled" });
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    // Reads until the marker shows or 60 seconds pass with no output.
    while (!output.contains("IN ENGINE") && child.waitForReadyRead(60000))
        output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains("IN ENGINE")) << output.toStdString() << child.readAllStandardError().toStdString();
    // QProcess::kill sends SIGKILL on Unix, so the child gets no chance to clear the flag it
    // saved.
    child.kill();
    ASSERT_TRUE(child.waitForFinished());

    // The parent's library starts over the store the child left, in which the file is still
    // flagged as in progress.
    library()->applicationWillStart();
    auto file = fileAt(path);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->isSafe());
    EXPECT_FALSE(file->isBeingParsed());
    // Asking for metadata and updating the database must still queue nothing for the unsafe file.
    library()->fetchMetaDataForFile(file);
    library()->updateDatabase();
    EXPECT_FALSE(QBFileParserQueue::sharedFileParserQueue().hasOperationForFile(file));
    EXPECT_FALSE(QBThumbnailerQueue::sharedThumbnailerQueue().hasOperationForFile(file));

    // Gone from the folder and back, it is given another chance.
    std::remove(path.c_str());
    // Once the pipe is gone and the database updated, the record reads as safe again.
    library()->updateDatabase();
    EXPECT_TRUE(file->isSafe());
}

}
