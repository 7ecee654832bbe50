/*
 * Tests a pass-through asset export session. A session is created from a source URL and a preset
 * and given an output URL and file type, and exportAsynchronously copies the source file's bytes
 * to the output off the main thread, then calls its completion. The fixture's run helper waits on
 * the main loop for that completion, checks that it ran off the main thread, and shows that a
 * second start does nothing. The cases cover a copy of several chunks, every video extension the
 * asset layer lists, refused setups that fail without an output file, an existing output that is
 * kept, and a cancel before start.
 */
#include "platform/media/AssetExportSession.h"
#include "platform/media/Asset.h"

#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"

#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>

namespace {

class AssetExportSessionTest : public ::testing::Test {
protected:
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    // QUrl builds a file URL and percent-encodes characters such as the space in "source
    // clip.mov".
    static std::string fileURL(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString(); }

    // Runs the export and waits for its completion; answers how often the completion ran.
    int run(const std::shared_ptr<AssetExportSession>& session)
    {
        std::atomic<int> completions { 0 };
        // Both counters are atomic because the completion runs on another thread.
        std::atomic<bool> onMain { false };
        session->exportAsynchronously([&] {
            onMain = isMainThread();
            ++completions;
        });
        EXPECT_TRUE(RunLoop::runUntil([&] { return completions > 0; }, 10));
        // A second start does nothing.
        session->exportAsynchronously([&] { ++completions; });
        // Spins the loop for 50 ms so a second completion, if any, would have time to run and be
        // counted.
        RunLoop::runUntil([] { return false; }, 0.05);
        EXPECT_FALSE(onMain);
        return completions;
    }

    QTemporaryDir dir;
};

TEST_F(AssetExportSessionTest, aPassThroughExportCopiesTheBytes)
{
    // Two full chunks plus 12345 bytes, so the last chunk is partial. The pattern i * 7 % 251
    // changes from byte to byte, so a misplaced chunk changes the content; for example, byte 40
    // holds 29.
    std::string source(AssetExportSession::chunkSize * 2 + 12345, '\0');
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = char(i * 7 % 251);
    ASSERT_TRUE(FileSystem::writeAtomically(path("source clip.mov"), source));

    auto session = AssetExportSession::create(fileURL(path("source clip.mov")), AssetExportSession::presetPassthrough);
    session->setOutputURL(fileURL(path("video_0.mov")));
    session->setOutputFileType(AssetExportSession::fileTypeQuickTimeMovie);
    EXPECT_EQ(session->status(), AssetExportSession::Status::Unknown);
    EXPECT_EQ(run(session), 1);
    EXPECT_EQ(session->status(), AssetExportSession::Status::Completed) << session->error().localizedDescription;
    EXPECT_EQ(session->progress(), 1.0f);
    // The whole file is compared as a string, including its zero bytes.
    EXPECT_EQ(FileSystem::readTextFile(path("video_0.mov")), source);
    EXPECT_TRUE(session->error().localizedDescription.empty());
}

TEST_F(AssetExportSessionTest, everyVideoThePhotoLibraryListsExportsUnderItsOwnExtension)
{
    for (const char* extension : { "mov", "mp4", "m4v", "3gp", "3gpp", "sdv", "avi", "mkv", "mpg", "mpeg", "webm" }) {
        SCOPED_TRACE(extension);
        const std::string name = std::string("clip.") + extension;
        // Each extension must be classed as video by the asset layer.
        ASSERT_EQ(Asset::typeForExtension(extension), AssetType::Video);
        auto fileType = AssetExportSession::passThroughFileTypeForExtension(extension);
        ASSERT_TRUE(fileType);
        ASSERT_TRUE(FileSystem::writeAtomically(path(name.c_str()), std::string("frames of ") + extension));
        Asset asset(path(name.c_str()), AssetType::Video);
        // The first entry of the asset's URL map pairs the type with the file URL that then serves
        // as the export source.
        EXPECT_EQ(asset.urls().begin()->first, *fileType) << "the asset's type is the one its export claims";

        const std::string output = std::string("video_0.") + extension;
        auto session = AssetExportSession::create(asset.urls().begin()->second, AssetExportSession::presetPassthrough);
        session->setOutputURL(fileURL(path(output.c_str())));
        session->setOutputFileType(*fileType);
        EXPECT_EQ(run(session), 1);
        EXPECT_EQ(session->status(), AssetExportSession::Status::Completed) << session->error().localizedDescription;
        EXPECT_EQ(FileSystem::readTextFile(path(output.c_str())), std::string("frames of ") + extension);
    }
}

TEST_F(AssetExportSessionTest, refusedExportsFailWithoutLeavingAFile)
{
    ASSERT_TRUE(FileSystem::writeAtomically(path("clip.mov"), std::string("movie")));
    ASSERT_TRUE(FileSystem::writeAtomically(path("taken.mov"), std::string("keep me")));
    struct Row {
        const char* name;
        std::string source;
        const char* preset;
        const char* fileType;
        std::string output;
    };
    const std::string movie = fileURL(path("clip.mov"));
    const char* passThrough = AssetExportSession::presetPassthrough;
    const char* quickTime = AssetExportSession::fileTypeQuickTimeMovie;
    // Each row sets up an export that must be refused, and no row may leave a file at its output.
    for (const Row& row : {
             Row { "another preset", movie, "AVAssetExportPresetHighestQuality", quickTime, fileURL(path("out1.mov")) },
             Row { "no output type", movie, passThrough, "", fileURL(path("out2.mov")) },
             Row { "an output type a copy cannot claim", movie, passThrough, "public.mp3", fileURL(path("out3.mov")) },
             Row { "a web output", movie, passThrough, quickTime, "http://example.com/out4.mov" },
             Row { "a missing source", fileURL(path("gone.mov")), passThrough, quickTime, fileURL(path("out5.mov")) },
             Row { "a web source", "http://example.com/clip.mov", passThrough, quickTime, fileURL(path("out6.mov")) },
             Row { "an output folder that does not exist", movie, passThrough, quickTime, fileURL(path("none/out7.mov")) },
         }) {
        auto session = AssetExportSession::create(row.source, row.preset);
        session->setOutputURL(row.output);
        session->setOutputFileType(row.fileType);
        EXPECT_EQ(run(session), 1) << row.name;
        EXPECT_EQ(session->status(), AssetExportSession::Status::Failed) << row.name;
        EXPECT_FALSE(session->error().localizedDescription.empty()) << row.name;
        EXPECT_FALSE(FileSystem::exists(AssetExportSession::localPathForURL(row.output))) << row.name;
    }

    auto session = AssetExportSession::create(movie, passThrough);
    session->setOutputURL(fileURL(path("taken.mov")));
    session->setOutputFileType(quickTime);
    run(session);
    // The existing output makes the export fail, and the file keeps its old content.
    EXPECT_EQ(session->status(), AssetExportSession::Status::Failed) << "an existing output is never replaced";
    EXPECT_EQ(FileSystem::readTextFile(path("taken.mov")), "keep me");
}

TEST_F(AssetExportSessionTest, aCancelledExportRemovesItsOutput)
{
    // Three chunks of data, cancelled before the export starts.
    ASSERT_TRUE(FileSystem::writeAtomically(path("clip.mp4"), std::string(AssetExportSession::chunkSize * 3, 'v')));
    auto session = AssetExportSession::create(path("clip.mp4"), AssetExportSession::presetPassthrough);
    session->setOutputURL(fileURL(path("video_0.mp4")));
    session->setOutputFileType(AssetExportSession::fileTypeMPEG4);
    session->cancelExport();
    // A cancelled export still calls its completion exactly once and leaves no output file behind.
    EXPECT_EQ(run(session), 1);
    EXPECT_EQ(session->status(), AssetExportSession::Status::Cancelled);
    EXPECT_FALSE(FileSystem::exists(path("video_0.mp4")));
}

}
