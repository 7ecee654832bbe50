/*
 * Tests the media library import helper and the lower-level routines it relies on. The fixture
 * points the music library at a temporary Music folder and hands the helper a recording delegate
 * and a presenter. importInto drives one whole import: start, wait for the picker, tap the row
 * with a given title, then wait for one more finished callback and check that the picker, overlay
 * and progress timer are all gone. The tests cover where imported files land and what they are
 * named, how a title becomes one file name, how failed and cancelled imports end, how the payload
 * is cut out of atom-laid movies, and which library URLs are accepted.
 */
#include "Classes/Common/FileImporting/MediaLibraryImportHelper.h"
#include "Classes/Common/FileImporting/VKLibraryImport.h"
#include "tests/Classes/Common/FileImporting/ImportTestFixture.h"
#include "tests/support/MediaFixtures.h"

#include "Classes/Common/Constants.h"
#include "platform/core/Timer.h"
#include "platform/media/MediaItemListController.h"
#include "platform/media/MediaPickerController.h"
#include "platform/media/MusicLibrary.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Yields an empty string when the file cannot be opened, so two equal results alone do not prove
// that either file exists.
std::string readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

class MediaLibraryImportHelperTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        music = home() + "/Music";
        FileSystem::createDirectory(music);
        // The picker lists what is written under this folder, so every song a test makes must go
        // through song() or into music.
        MusicLibrary::setRootDirectory(music);
        importer = std::make_shared<MediaLibraryImportHelper>();
        // The recorder counts finished callbacks and notes the thread they come on; the presenter
        // is where the picker gets presented.
        importer->setDelegate(recorder);
        importer->setBaseController(presenter);
    }

    void TearDown() override
    {
        // Released first, while the library root and the base fixture's recorder and presenter it
        // was handed still exist.
        importer.reset();
        MusicLibrary::setRootDirectory({});
        ImportTest::TearDown();
    }

    void song(const std::string& name, const std::string& title)
    {
        // Makes a 0.2 second song carrying the given title; an ASSERT inside a helper only returns
        // from the helper, so the calling test keeps running.
        ASSERT_TRUE(makeTestSong(music + "/" + name, 0.2, title));
    }

    // Opens the picker into `destination` and taps the row titled `title`.
    void importInto(const std::shared_ptr<Directory>& destination, const std::string& title)
    {
        importer->setDestinationDirectory(destination);
        importer->start();
        // Gives the picker's presentation time to finish before it is looked up.
        driver().advance(1.0);
        auto picker = std::dynamic_pointer_cast<MediaPickerController>(presenter->presentedViewController());
        ASSERT_TRUE(picker) << "the picker is shown";
        const auto& items = picker->items();
        // Rows are matched by title, so with two items of one title the first is taken.
        auto found = std::find_if(items.begin(), items.end(), [&](const MediaItem& item) { return item.title == title; });
        ASSERT_NE(found, items.end()) << title;
        auto table = picker->listController()->tableView();
        // The row index is the item's position in items(), in section 0, which assumes the table
        // shows rows in that order.
        auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(int(found - items.begin()), 0));
        ASSERT_TRUE(cell);
        // Snapshotting the count lets the wait look for exactly one more callback, however many
        // imports the test has already run.
        const int before = recorder->finished;
        driver().tap(*cell);
        waitForImport(before + 1);
        EXPECT_FALSE(presenter->presentedViewController()) << "the picker closes";
        EXPECT_FALSE(overlay());
        EXPECT_FALSE(importer->progressTimerForTesting()) << "the progress timer stops";
    }

    // The fixed folder the tree keeps for a kind, for example the Audio folder for FileTypeAudio.
    static std::shared_ptr<Directory> fixed(int type) { return FileManager::getDefaultDirectoryForFileType(type); }

    std::string music;
    std::shared_ptr<MediaLibraryImportHelper> importer;
};

TEST_F(MediaLibraryImportHelperTest, namesFilesAfterTheTitleAndPlacesThemByKind)
{
    song("track01.mp3", "Intro");
    const auto root = FileManager::getRootDirectory();
    // The file is named after the title "Intro", not after track01, and the root sends songs to
    // their kind's folder.
    importInto(root, "Intro");
    ASSERT_TRUE(lists(fixed(FileTypeAudio), "Intro.mp3")) << "into the root, a song lands in Audio";
    const std::string copied = readAll(inVault("Audio/Intro.mp3"));
    // The helper's copy must match the source byte for byte, which the extraction tests below
    // check at the atom level.
    EXPECT_EQ(copied, readAll(music + "/track01.mp3")) << "exactly the song's bytes, cut out of the movie";
    // A second import with the same title must not overwrite the first, so it gets the suffix _2.
    importInto(root, "Intro");
    EXPECT_TRUE(lists(fixed(FileTypeAudio), "Intro_2.mp3"));
    EXPECT_TRUE(FileSystem::exists(inVault("Audio/Intro_2.mp3")));
    EXPECT_TRUE(FileSystem::exists(preferencesIn(inVault("Audio"))));

    // A 0.2 second 64 by 48 video with one red frame; its title comes from the file name, clip.
    ASSERT_TRUE(makeTestVideo(music + "/clip.m4v", { "red" }, 0.2, 64, 48));
    // Even a destination inside Audio does not hold a video; the kind decides, and the chosen
    // subfolder stays empty.
    auto inAudio = FileManager::createSubdirectoryForDirectory(fixed(FileTypeAudio), "Live");
    importInto(inAudio, "clip");
    EXPECT_TRUE(lists(fixed(FileTypeVideo), "clip.m4v")) << "a music video from below Audio lands in Videos";
    EXPECT_TRUE(namesOf(inAudio).empty());

    auto mine = userFolder("Mine");
    // With an empty title the picker row reads Breeze, so the name comes from the file; the m4a
    // keeps its extension and, per the file type table, is FileTypeOther rather than audio.
    song("Breeze.m4a", "");
    importInto(mine, "Breeze");
    ASSERT_TRUE(lists(mine, "Breeze.m4a")) << "a user folder keeps what comes in";
    EXPECT_EQ(mine->subelements().front()->name(), "Breeze.m4a");
    EXPECT_EQ(std::static_pointer_cast<File>(mine->subelements().front())->type(), FileTypeOther);

    // Only the last path component of the title is used, so nothing can be written above the
    // destination folder.
    song("odd.mp3", "../../Escape");
    importInto(mine, "../../Escape");
    EXPECT_TRUE(lists(mine, "Escape.mp3")) << "a title names one file inside the folder";
    EXPECT_FALSE(FileSystem::exists(home() + "/Library/Escape.mp3"));
    // Five imports ran in this test and each ended with exactly one callback, delivered on the
    // main thread.
    EXPECT_EQ(recorder->finished, 5);
    EXPECT_TRUE(recorder->onMain);
}

TEST_F(MediaLibraryImportHelperTest, filesOnDiskTheTreeDoesNotListKeepTheirNamesAndBytes)
{
    song("track01.mp3", "Intro");
    const auto audio = fixed(FileTypeAudio);
    ASSERT_TRUE(audio);
    // These files are on disk but not in the tree, so the name chooser must check the disk as well
    // as the listing.
    writeFile(inVault("Audio/Intro.mp3"), "not listed");
    writeFile(inVault("Audio/Intro_2.mp3"), "not listed either");
    importInto(FileManager::getRootDirectory(), "Intro");
    // Intro and Intro_2 are taken on disk, so the import becomes Intro_3 and the untracked files
    // keep their bytes.
    EXPECT_EQ(namesOf(audio), std::vector<std::string> { "Intro_3.mp3" });
    EXPECT_EQ(readAll(inVault("Audio/Intro_3.mp3")), readAll(music + "/track01.mp3"));
    EXPECT_EQ(readAll(inVault("Audio/Intro.mp3")), "not listed");
    EXPECT_EQ(readAll(inVault("Audio/Intro_2.mp3")), "not listed either");
}

TEST(MediaLibraryTitleNames, makeOneSafeNameFromATitle)
{
    // 150 bytes, used twice so the title is far past the length cap.
    const std::string longTitle(150, 'a');
    struct Case {
        std::string title;
        std::string name;
    };
    // Path parts are cut to the last component, names of only dots or spaces become empty, and
    // control characters are dropped. The long case is 150 + 6 + 150 = 306 bytes and is cut to 150
    // + 6 + 44 = 200 bytes. In the last case 199 + 2 bytes would end at byte 201, so the trailing
    // two-byte sequence is dropped whole rather than split.
    const Case cases[] = {
        { "Intro", "Intro" },
        { "Live/At Home/Intro", "Intro" },
        { "../..", "" },
        { "..", "" },
        { "   ", "" },
        { "", "" },
        { "Tab\tand\nnewline", "Tabandnewline" },
        { longTitle + "\xc3\xa9\xc3\xa9\xc3\xa9" + longTitle, longTitle + "\xc3\xa9\xc3\xa9\xc3\xa9" + std::string(44, 'a') },
        { std::string(199, 'b') + "\xc3\xa9", std::string(199, 'b') },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaLibraryImportHelper::fileBaseNameForTitle(c.title), c.name) << c.title;
}

TEST_F(MediaLibraryImportHelperTest, failedItemsLeaveNothingBehindAndTheImportEnds)
{
    // An Ogg song is no library item the exporter can write.
    song("Chant.ogg", "Chant");
    // importInto still waits for the finished callback, so a failed export ends the import just as
    // a success does.
    importInto(FileManager::getRootDirectory(), "Chant");
    EXPECT_TRUE(namesOf(fixed(FileTypeAudio)).empty());

    // The song leaves the library between the pick and the export.
    song("Gone.mp3", "Gone");
    // Done by hand because the song must leave the library after the picker has listed it.
    importer->setDestinationDirectory(FileManager::getRootDirectory());
    importer->start();
    driver().advance(1.0);
    auto picker = std::dynamic_pointer_cast<MediaPickerController>(presenter->presentedViewController());
    ASSERT_TRUE(picker);
    FileSystem::removeItem(music + "/Gone.mp3");
    picker->pickItemAtIndex(0);
    // The second finished callback in this test, from the failed export.
    waitForImport(2);
    EXPECT_TRUE(namesOf(fixed(FileTypeAudio)).empty());
    EXPECT_FALSE(FileSystem::exists(inVault("Audio/Gone.mp3")));
    EXPECT_FALSE(importer->progressTimerForTesting());
    EXPECT_FALSE(overlay());
    // The intermediate movie's folder is gone too.
    EXPECT_TRUE(FileSystem::listDirectory(home() + "/tmp").empty());

    // Cancel ends the import the same way.
    importer->start();
    driver().advance(1.0);
    picker = std::dynamic_pointer_cast<MediaPickerController>(presenter->presentedViewController());
    ASSERT_TRUE(picker);
    // Cancelling also raises the finished count, to 3, and dismisses the picker.
    picker->cancel();
    driver().advance(1.0);
    EXPECT_EQ(recorder->finished, 3);
    EXPECT_FALSE(presenter->presentedViewController());
}

// Movies laid out atom by atom for the extraction.
class MdatExtraction : public ::testing::Test {
protected:
    // A 4-byte big-endian size, the 4-character type, then the payload; the size is written as
    // given, so a case can state a size that does not match its bytes.
    static std::string atom(uint32_t size, const std::string& type, const std::string& payload)
    {
        std::string bytes;
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(char((size >> shift) & 0xff));
        return bytes + type + payload;
    }
    // A size field of 1 followed by the real size as 8 big-endian bytes; for example wideAtom(24,
    // "free", 8 bytes) is 4 + 4 + 8 + 8 = 24 bytes long.
    static std::string wideAtom(uint64_t size, const std::string& type, const std::string& payload)
    {
        std::string bytes = atom(1, type, "");
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.push_back(char((size >> shift) & 0xff));
        return bytes + payload;
    }
    std::string write(const std::string& bytes)
    {
        std::string path = dir.filePath("movie.mov").toStdString();
        EXPECT_TRUE(FileSystem::writeAtomically(path, bytes));
        return path;
    }
    // The extracted bytes, or the raised reason prefixed with "!".
    std::string extract(const std::string& movieBytes)
    {
        const std::string out = dir.filePath("song.mp3").toStdString();
        // Cleared so output left by an earlier case cannot count for this one.
        FileSystem::removeItem(out);
        try {
            VKLibraryImport::extractQuicktimeMovie(write(movieBytes), out);
        } catch (const VKLibraryImportException& error) {
            // Any failure inside the extraction must be reported as the unknown-error kind, with
            // no output file and nothing but the movie left in the folder.
            EXPECT_EQ(error.name(), VKLibraryImport::VKUnknownError);
            EXPECT_FALSE(FileSystem::exists(out)) << "no partial song is left";
            EXPECT_EQ(FileSystem::listDirectory(dir.path().toStdString()), std::vector<std::string> { "movie.mov" });
            return "!" + error.reason();
        }
        return readAll(out);
    }
    QTemporaryDir dir;
};

TEST_F(MdatExtraction, cutsOutThePayloadAndRefusesDamagedMovies)
{
    const std::string song(250'000, 's'); // more than two copy chunks
    // 8 header bytes plus a 12-byte payload.
    const std::string ftyp = atom(20, "ftyp", std::string(12, 'f'));
    const std::string wide = atom(8, "wide", "");
    struct Case {
        const char* what;
        std::string movie;
        std::string result;
    };
    // Size 0 takes the rest of the file, and size 1 reads a 64-bit size whose 16 header bytes
    // count toward it. Sizes 2 to 7 and a 64-bit size of 10 are smaller than their own headers and
    // are malformed. An mdat stating more bytes than the file holds fails on reading, and a file
    // with no mdat, including an empty one or one whose size-0 last atom is of another type, fails
    // the search.
    const Case cases[] = {
        { "ftyp, wide, mdat", ftyp + wide + atom(8 + song.size(), "mdat", song) + atom(16, "moov", std::string(8, 'm')), song },
        { "size 0 runs to the end", ftyp + atom(0, "mdat", song), song },
        { "size 1 has a 64-bit size", ftyp + wideAtom(16 + song.size(), "mdat", song), song },
        { "64-bit size of another atom", wideAtom(24, "free", std::string(8, 'x')) + atom(12, "mdat", "abcd"), "abcd" },
        { "sizes 2 to 7 are malformed", ftyp + atom(5, "free", "") + atom(12, "mdat", "abcd"), "!Malformed atom in source file" },
        { "a 64-bit size below its header", wideAtom(10, "mdat", "abcd"), "!Malformed atom in source file" },
        { "an mdat longer than the file", ftyp + atom(8 + 1000, "mdat", "short"), "!Couldn't read source file" },
        { "no mdat", ftyp + wide, "!Didn't find mdat chunk" },
        { "a last atom of size 0 that is no mdat", ftyp + atom(0, "free", "zzzz"), "!Didn't find mdat chunk" },
        { "an empty file", "", "!Didn't find mdat chunk" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(extract(c.movie), c.result) << c.what;

    try {
        // Opening fails before any atom is read, which raises its own reason.
        VKLibraryImport::extractQuicktimeMovie(dir.filePath("missing.mov").toStdString(), dir.filePath("x").toStdString());
        ADD_FAILURE() << "a missing movie raises";
    } catch (const VKLibraryImportException& error) {
        EXPECT_EQ(error.reason(), "Couldn't open source file");
    }
}

TEST(VKLibraryImportURLs, acceptOnlyLibraryURLsOfKnownKinds)
{
    // Only lowercase mp3 and m4v are accepted here; a capital extension, m4b, a file URL and an
    // empty string are refused.
    EXPECT_TRUE(VKLibraryImport::validIpodLibraryURL("ipod-library://item/item.mp3?id=123"));
    EXPECT_TRUE(VKLibraryImport::validIpodLibraryURL("ipod-library://item/item.m4v?id=1"));
    EXPECT_FALSE(VKLibraryImport::validIpodLibraryURL("ipod-library://item/item.MP3?id=1")) << "exact case";
    EXPECT_FALSE(VKLibraryImport::validIpodLibraryURL("ipod-library://item/item.m4b?id=1"));
    EXPECT_FALSE(VKLibraryImport::validIpodLibraryURL("file:///music/item.mp3"));
    EXPECT_FALSE(VKLibraryImport::validIpodLibraryURL(""));
    // The extension comes back without its dot; an empty URL and an http URL raise
    // InvalidArgumentException instead.
    EXPECT_EQ(VKLibraryImport::extensionForAssetURL("ipod-library://item/item.wav?id=9"), "wav");
    for (const char* url : { "", "http://example.org/a.mp3" }) {
        try {
            VKLibraryImport::extensionForAssetURL(url);
            ADD_FAILURE() << url;
        } catch (const VKLibraryImportException& error) {
            EXPECT_EQ(error.name(), VKLibraryImport::InvalidArgumentException);
        }
    }
}

}
