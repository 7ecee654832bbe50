/*
 * Tests a music library rooted in a temporary directory. Songs and videos made by the media
 * fixtures are listed by title, addressed by library asset URLs, mapped back to file paths, and
 * exported through AssetExportSession. SetUp points MusicLibrary at the fixture's own directory
 * and TearDown clears the root, so each test sees only the files it writes. Exports run on the
 * main loop through runExport and write into a second temporary directory, `out`.
 */
#include "platform/media/AssetExportSession.h"
#include "platform/media/MediaPickerController.h"
#include "platform/media/MusicLibrary.h"
#include "tests/support/MediaFixtures.h"

#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class MusicLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library root would be an unusable path if the temporary directory could not be
        // created, so the test stops here.
        ASSERT_TRUE(library.isValid());
        MusicLibrary::setRootDirectory(library.path().toStdString());
    }
    void TearDown() override { MusicLibrary::setRootDirectory({}); }

    // Joins a path under the library and creates its parent directories first, so fixtures can
    // write into nested folders such as album/ without setting them up.
    std::string inLibrary(const std::string& relative) const
    {
        std::string path = FileSystem::join(library.path().toStdString(), relative);
        FileSystem::createDirectory(FileSystem::deletingLastPathComponent(path));
        return path;
    }

    static std::string readAll(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        // A file that cannot be opened reads as an empty string, which then fails any comparison
        // with real content.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    // Runs an export to the end on the main loop.
    static void runExport(const std::shared_ptr<AssetExportSession>& session)
    {
        std::atomic<bool> done { false };
        session->exportAsynchronously([&] { done = true; });
        // Spins the main loop until the completion has set the flag or the limit of 20 runs out;
        // the ASSERT only returns from this helper, so callers check status() afterwards.
        ASSERT_TRUE(RunLoop::runUntil([&] { return done.load(); }, 20));
    }

    QTemporaryDir library;
    QTemporaryDir out;
};

TEST_F(MusicLibraryTest, listsSongsAndVideosByTitleFromTagsOrNames)
{
    ASSERT_TRUE(makeTestSong(inLibrary("album/track01.mp3"), 0.3, "Intro"));
    ASSERT_TRUE(makeTestSong(inLibrary("Breeze.m4a"), 0.3));
    ASSERT_TRUE(makeTestVideo(inLibrary("clips/Clip.m4v"), { "red" }, 0.2, 64, 48));
    // A text file sits alongside to show that only media files are listed: three items are
    // expected below, not four.
    ASSERT_TRUE(FileSystem::writeAtomically(inLibrary("notes.txt"), std::string("not music")));

    auto items = MusicLibrary::items();
    ASSERT_EQ(items.size(), 3u);
    // Items come sorted by title (Breeze, Clip, Intro), not by path, even though Intro lives in
    // the deepest folder.
    EXPECT_EQ(items[0].title, "Breeze");
    EXPECT_EQ(items[0].type, MediaItemType::Music);
    EXPECT_EQ(items[1].title, "Clip");
    EXPECT_EQ(items[1].type, MediaItemType::MusicVideo);
    EXPECT_EQ(items[2].title, "Intro") << "the title tag wins over the file name";

    EXPECT_TRUE(items[2].assetURL.starts_with("ipod-library://item/item.mp3?id=")) << items[2].assetURL;
    EXPECT_EQ(MusicLibrary::pathForAssetURL(items[2].assetURL), inLibrary("album/track01.mp3"));
    EXPECT_EQ(MusicLibrary::pathForAssetURL(items[1].assetURL), inLibrary("clips/Clip.m4v"));
    // An id that matches no listed item and a plain file URL to a real library file both map to an
    // empty path.
    EXPECT_EQ(MusicLibrary::pathForAssetURL("ipod-library://item/item.mp3?id=42"), "");
    EXPECT_EQ(MusicLibrary::pathForAssetURL("file://" + inLibrary("Breeze.m4a")), "") << "only library addresses";

    FileSystem::removeItem(inLibrary("Breeze.m4a"));
    // The addresses were taken before the removal, so the file is checked again when an address is
    // resolved.
    EXPECT_EQ(MusicLibrary::pathForAssetURL(items[0].assetURL), "") << "a file that is gone";
}

TEST_F(MusicLibraryTest, titlesAreReadFromTheTagsAloneAndOnlyFromRegularFiles)
{
    // A song cut down to its tag: the engine makes nothing of it, the tag still names it.
    ASSERT_TRUE(makeTestSong(inLibrary("whole.mp3"), 0.3, "Only the tag"));
    // The whole song is read so that only its leading ID3 tag can be written out again as cut.mp3.
    const std::string song = readAll(inLibrary("whole.mp3"));
    ASSERT_TRUE(song.starts_with("ID3"));
    const auto byte = [&](size_t at) { return size_t(uint8_t(song[at])) & 0x7f; };
    // The tag header is ten bytes, and bytes 6 to 9 hold the tag's size seven bits each, with the
    // top bit of each byte masked off. For bytes 0, 0, 2, 1 the size is 2 << 7 | 1 = 257, so the
    // tag ends at byte 267.
    const size_t tagSize = 10 + (byte(6) << 21 | byte(7) << 14 | byte(8) << 7 | byte(9));
    ASSERT_TRUE(FileSystem::writeAtomically(inLibrary("cut.mp3"), song.substr(0, tagSize)));
    // Removing the whole song leaves only the cut copy to carry the title.
    FileSystem::removeItem(inLibrary("whole.mp3"));
    // A named pipe is never read: nothing would ever answer.
    ASSERT_EQ(::mkfifo(inLibrary("pipe.mp3").c_str(), 0600), 0);
    // A title of only spaces counts as none, so the file name without its extension, blank, is
    // used instead.
    ASSERT_TRUE(makeTestSong(inLibrary("blank.wav"), 0.2, "   "));

    auto items = MusicLibrary::items();
    std::vector<std::string> titles;
    for (const auto& item : items)
        titles.push_back(item.title);
    // Listing order is not under test here, so the titles are sorted before comparing; the pipe
    // adds no entry.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string> { "Only the tag", "blank" }));
}

TEST_F(MusicLibraryTest, exportsLibraryItemsAndWrapsAnMp3InAMovie)
{
    ASSERT_TRUE(makeTestSong(inLibrary("Intro.mp3"), 0.3, "Intro"));
    ASSERT_TRUE(makeTestSong(inLibrary("Tone.wav"), 0.2));
    auto items = MusicLibrary::items();
    // Sorted by title, items[0] is Intro.mp3 and items[1] is Tone.wav.
    ASSERT_EQ(items.size(), 2u);
    const std::string song = readAll(inLibrary("Intro.mp3"));

    auto movie = AssetExportSession::create(items[0].assetURL, AssetExportSession::presetPassthrough);
    ASSERT_TRUE(movie->hasSource());
    movie->setOutputURL(out.filePath("intro.mov").toStdString());
    movie->setOutputFileType(AssetExportSession::fileTypeQuickTimeMovie);
    runExport(movie);
    ASSERT_EQ(movie->status(), AssetExportSession::Status::Completed) << movie->error().localizedDescription;
    const std::string wrapped = readAll(out.filePath("intro.mov").toStdString());
    // Each box starts with a four-byte size and a four-byte type: ftyp at 0 takes 20 bytes, wide
    // at 20 takes 8, and the mdat header at 28 takes 8, so the unchanged song begins at byte 36.
    ASSERT_EQ(wrapped.size(), 36 + song.size());
    EXPECT_EQ(wrapped.substr(4, 4), "ftyp");
    EXPECT_EQ(wrapped.substr(24, 4), "wide");
    EXPECT_EQ(wrapped.substr(32, 4), "mdat");
    EXPECT_EQ(wrapped.substr(36), song);

    auto wave = AssetExportSession::create(items[1].assetURL, AssetExportSession::presetPassthrough);
    wave->setOutputURL(out.filePath("tone.wav").toStdString());
    wave->setOutputFileType(AssetExportSession::fileTypeWAVE);
    runExport(wave);
    EXPECT_EQ(wave->status(), AssetExportSession::Status::Completed);
    // Passthrough into the WAVE type copies the file byte for byte.
    EXPECT_EQ(readAll(out.filePath("tone.wav").toStdString()), readAll(inLibrary("Tone.wav")));
}

}
