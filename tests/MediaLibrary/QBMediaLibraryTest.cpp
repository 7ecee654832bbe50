/*
 * Tests for the media library catalogue. Adding paths makes file records with cleaned titles, a
 * kind chosen by size or by an episode mark, and queued parse and thumbnail work. The size reader
 * must give the same sizes whether a list is short or long. Episode marks link files to shows and
 * episodes. The update pass tracks which files are still on disk, and changes are saved once after
 * a delay. A store that cannot be opened is replaced quietly, while one that cannot be made shows
 * an alert and leaves every call harmless.
 */
#include "tests/MediaLibrary/MediaLibraryFixture.h"

#include "MediaLibrary/FileSizeReader.h"
#include "MediaLibrary/QBShow.h"
#include "MediaLibrary/QBShowEpisode.h"
#include "platform/ui/AlertView.h"

#include <fstream>
#include <unistd.h>

namespace {

using QBMediaLibraryTest = MediaLibraryFixture;

TEST_F(QBMediaLibraryTest, addedFilesGetCleanTitlesKindsBySizeAndTheirDefaults)
{
    struct Case {
        const char* name;
        uint64_t size;
        const char* title;
        const char* type;
    };
    // The sizes straddle the kind boundary. 149,999,999 bytes stays a clip while 150,000,000
    // becomes a movie. Titles lose the extension and release tags and turn dots into spaces, so
    // "Small.Clip.XviD.avi" keeps the space left where XviD stood.
    const Case cases[] = {
        { "Small.Clip.XviD.avi", 149'999'999, "Small Clip ", kQBFileTypeClip },
        { "Big Movie.mkv", 150'000'000, "Big Movie", kQBFileTypeMovie },
        { "Odd #1 100% ?é.mp4", 10, "Odd #1 100% ?é", kQBFileTypeClip },
    };
    std::vector<std::string> paths;
    for (auto& c : cases)
        paths.push_back(documentWithSize(c.name, c.size));
    // All paths go in as one batch, so every record below comes from the same call.
    library()->addFilePaths(paths);
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto file = fileAt(paths[i]);
        ASSERT_TRUE(file) << cases[i].name;
        EXPECT_EQ(file->path(), paths[i]) << "the stored URL leads back to the file";
        EXPECT_EQ(file->storedTitle(), cases[i].title);
        EXPECT_EQ(file->type(), cases[i].type) << cases[i].name;
        EXPECT_EQ(file->fileSizeInBytes(), cases[i].size);
        EXPECT_TRUE(file->isSafe()) << "new files may be handed to the engine";
        EXPECT_FALSE(file->isBeingParsed());
        EXPECT_FALSE(file->thumbnailTimeouted());
        EXPECT_TRUE(file->boolForKey("unread"));
        EXPECT_DOUBLE_EQ(file->lastPosition(), 0.0);
        // No duration exists until the queued parse has run.
        EXPECT_FALSE(file->duration());
        EXPECT_TRUE(QBFileParserQueue::sharedFileParserQueue().hasOperationForFile(file)) << "queued for the parse";
        EXPECT_TRUE(QBThumbnailerQueue::sharedThumbnailerQueue().hasOperationForFile(file)) << "and for a local thumbnail";
    }
    // The description is built from the stored title, here the cleaned "Big Movie".
    EXPECT_EQ(fileAt(paths[1])->description(), "<QBFile title='Big Movie'>");

    // Catalogued paths, a path given twice and an empty list add nothing more.
    std::string extra = documentWithSize("Extra.avi");
    // Only the extra path is new, and giving it twice still makes one record, so the count goes
    // from 3 to 4.
    library()->addFilePaths({ paths[0], extra, extra, paths[2] });
    library()->addFilePaths({});
    EXPECT_EQ(allRecords().size(), 4u);
}

TEST_F(QBMediaLibraryTest, aBatchOfNewFilesIsOneChangeInTheOrderGiven)
{
    // Enough files for the sizes to be read alongside the records.
    std::vector<std::string> paths;
    // The single big file sits at index 7, so only that position should come back as a movie.
    for (size_t i = 0; i < FileSizeReader::alongsideMinimum + 6; ++i)
        paths.push_back(documentWithSize("Batch." + std::to_string(i) + ".avi", i == 7 ? 150'000'000 : 10));
    // A path whose size cannot be read counts as size 0.
    paths.push_back(FileSystem::join(Paths::documentsDirectory(), "Gone.avi"));
    // An episode keeps the kind its linking gives it, whatever its size.
    paths.push_back(documentWithSize("Big.Show.S01E02.avi", 150'000'000));
    // The episode is the last path pushed, and its 150,000,000 bytes would otherwise make it a
    // movie.
    const size_t episode = paths.size() - 1;
    // Saving first leaves the batch as the only pending change, so the notice count below counts
    // the batch alone.
    context()->save();
    int notices = 0;
    auto changes = context()->observeChanges([&] { ++notices; });
    library()->addFilePaths(paths);
    EXPECT_EQ(notices, 1) << "observers, and so the delayed save, hear of the batch once";
    int64_t previousKey = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        auto file = fileAt(paths[i]);
        ASSERT_TRUE(file) << paths[i];
        // Object keys rise strictly along the list, which shows records are inserted in the order
        // given.
        EXPECT_GT(file->objectID().key, previousKey) << "records are made in the order of the paths";
        previousKey = file->objectID().key;
        // The unreadable path also gets a record, and as size 0 it is a clip.
        EXPECT_EQ(file->type(), i == episode ? kQBFileTypeTVShowEpisode : i == 7 ? kQBFileTypeMovie : kQBFileTypeClip) << paths[i];
        EXPECT_TRUE(QBFileParserQueue::sharedFileParserQueue().hasOperationForFile(file));
        EXPECT_TRUE(QBThumbnailerQueue::sharedThumbnailerQueue().hasOperationForFile(file));
    }
    // Advancing by exactly the save delay is enough for the delayed save to fire.
    Clock::advance(QBMediaLibrary::saveDelaySeconds);
    EXPECT_FALSE(context()->hasChanges()) << "saved a second later";
}

TEST_F(QBMediaLibraryTest, sizesReadTogetherAreTheSizesReadOneByOne)
{
    const std::string documents = Paths::documentsDirectory();
    const std::string folder = FileSystem::join(documents, "Folder");
    FileSystem::createDirectory(folder);
    const std::string big = documentWithSize("Big.mkv", 150'000'000);
    const std::string nested = documentWithSize("Folder/Nested.avi", 1234);
    const std::string link = FileSystem::join(documents, "Link.mkv");
    // The link points at the big file, so following it would report 150,000,000.
    ASSERT_EQ(::symlink(big.c_str(), link.c_str()), 0);
    // Folders alternate, so a folder is opened again after another one.
    const std::vector<std::string> odd { big, nested, documentWithSize("Small.avi", 5), link, FileSystem::join(documents, "Missing.avi"),
        FileSystem::join(documents, "NoFolder/File.avi"), folder + "/", "Relative.avi", nested };
    // A short list is read on the caller's thread, a long one on a helper.
    std::vector<std::string> many;
    // Whole copies of the odd list are appended, so the long list keeps the odd list's meaning at
    // each index and ends with the nested file.
    while (many.size() < FileSizeReader::alongsideMinimum)
        many.insert(many.end(), odd.begin(), odd.end());
    for (const std::vector<std::string>* paths : { &odd, static_cast<const std::vector<std::string>*>(&many) }) {
        FileSizeReader reader(*paths);
        auto sizes = reader.sizes();
        ASSERT_EQ(sizes.size(), paths->size());
        for (size_t i = 0; i < paths->size(); ++i)
            EXPECT_EQ(sizes[i], FileSystem::fileSize((*paths)[i]).value_or(0)) << (*paths)[i];
        EXPECT_EQ(sizes[0], 150'000'000u);
        EXPECT_EQ(sizes[1], 1234u);
        // The link's own entry is small, so any size under 1000 shows it was not followed.
        EXPECT_LT(sizes[3], 1000u) << "a link is not followed";
        EXPECT_EQ(sizes[4], 0u);

        // The positions still needed are read whenever the others are dropped.
        FileSizeReader narrowed(*paths);
        // Position 1 and the last position both hold the nested file in both lists, so both must
        // still read 1234.
        narrowed.keepOnly({ size_t(1), paths->size() - 1 });
        EXPECT_EQ(narrowed.sizes()[1], 1234u);
        EXPECT_EQ(narrowed.sizes().back(), 1234u);
    }
    // On a short list, dropping position 0 before asking means it is never read and stays 0.
    FileSizeReader lazy(odd);
    lazy.keepOnly({ 1 });
    EXPECT_EQ(lazy.sizes()[0], 0u) << "a short list reads only what is still needed";
    // A long reader is dropped without ever being asked for sizes.
    FileSizeReader unused(many);
    const std::vector<std::string> none;
    // An empty list gives an empty result.
    FileSizeReader empty(none);
    EXPECT_TRUE(empty.sizes().empty());
}

TEST_F(QBMediaLibraryTest, episodeTitlesLinkFilesToShowsAndEpisodes)
{
    // The third name differs in case and separators from the first, yet parses to the same show
    // and the same S01E02 episode. The fourth has no show name at all.
    library()->addFilePaths({ documentWithSize("Show.Name.S01E02.avi"), documentWithSize("Show.Name.S01E03.avi"),
        documentWithSize("show name s01e02 again.mkv"), documentWithSize("s01e02 Pilot.avi"), documentWithSize("Show.Name.S03E07.avi") });
    // The test expects the nameless episode's placeholder show first and "Show Name" second.
    auto shows = *QBShow::allShows();
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0]->name(), "Untitled TV QBShow");
    EXPECT_EQ(shows[1]->name(), "Show Name");
    // Show Name ends up with S01E02, S01E03 and S03E07.
    EXPECT_EQ(shows[1]->episodes().size(), 3u) << "S01E02 twice is one episode";
    auto sameEpisode = QBShowEpisode::episodeWithShowName("Show Name", 2, 1, false);
    ASSERT_TRUE(sameEpisode);
    // Both S01E02 files hang off the one episode record.
    EXPECT_EQ(sameEpisode->files().size(), 2u);
    EXPECT_FALSE(QBShowEpisode::episodeWithShowName("No Such Show", 2, 1, false));

    auto pilot = fileAt(FileSystem::join(Paths::documentsDirectory(), "s01e02 Pilot.avi"));
    ASSERT_TRUE(pilot);
    EXPECT_TRUE(pilot->isShowEpisode());
    // With no network access here, linking alone marks the file as having fetched its info.
    EXPECT_TRUE(pilot->boolForKey("hasFetchedInfo"));
    EXPECT_EQ(pilot->integerForKey("seasonNumber"), 1);
    EXPECT_EQ(pilot->integerForKey("episodeNumber"), 2);
    EXPECT_EQ(pilot->showEpisode()->name(), "s01e02 Pilot") << "an episode without a show name is named after the file";
    // A file title joins the show name, the padded SxxEyy mark and the episode name with " - ".
    EXPECT_EQ(pilot->title(), "Untitled TV QBShow - S01E02 - s01e02 Pilot");

    auto seventh = fileAt(FileSystem::join(Paths::documentsDirectory(), "Show.Name.S03E07.avi"));
    // With no episode name, the title stops after the mark.
    EXPECT_EQ(seventh->title(), "Show Name - S03E07");
    seventh->showEpisode()->setName("The Seventh");
    EXPECT_EQ(seventh->title(), "Show Name - S03E07 - The Seventh");

    // An episode's artwork is its files' artwork, and their observers hear of it.
    int heard = 0;
    // One observer watches the file's own key and the other the key path through its episode. A
    // single change on the episode reaches both, so heard goes to 2.
    auto observation = seventh->observeKey("artworkURL", [&](ManagedObject&, const std::string&) { ++heard; });
    auto throughEpisode = seventh->observeKey("showEpisode.artworkURL", [&](ManagedObject&, const std::string&) { ++heard; });
    seventh->showEpisode()->setArtworkURL("http://banners.test/7.jpg");
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(seventh->artworkURL(), "http://banners.test/7.jpg");
}

TEST_F(QBMediaLibraryTest, aShowsUnreadEpisodesFollowTheEpisodesFlags)
{
    // Three episodes of one show, each new and so unread.
    library()->addFilePaths({ documentWithSize("Show.Name.S01E01.avi"), documentWithSize("Show.Name.S01E02.avi"),
        documentWithSize("Show.Name.S01E03.avi") });
    auto show = QBShow::showWithName("Show Name");
    ASSERT_TRUE(show);
    auto episodes = show->episodes();
    ASSERT_EQ(episodes.size(), 3u);
    EXPECT_EQ(show->unreadEpisodes(), episodes) << "a new episode is unread";

    int heard = 0;
    // The show's unread list is derived from its episodes' flags, and observers of it hear of a
    // flag change on any episode.
    auto observation = show->observeKey("unreadEpisodes", [&](ManagedObject&, const std::string&) { ++heard; });
    episodes[1]->setUnread(false);
    EXPECT_EQ(heard, 1);
    // Clearing one flag removes just that episode and keeps the others in order.
    EXPECT_EQ(show->unreadEpisodes(), (std::vector { episodes[0], episodes[2] }));
    for (auto& episode : episodes)
        episode->setUnread(false);
    EXPECT_TRUE(show->unreadEpisodes().empty());
    // Setting a flag back returns the episode to the list.
    episodes[2]->setUnread(true);
    EXPECT_EQ(show->unreadEpisodes(), std::vector { episodes[2] });
}

TEST_F(QBMediaLibraryTest, theUpdatePassTracksWhatIsOnDiskAndQueuesWhatIsMissing)
{
    std::string kept = documentWithSize("Kept.avi");
    std::string gone = documentWithSize("Gone.avi");
    library()->addFilePaths({ kept, gone });
    auto goneFile = fileAt(gone);
    // The file is marked unsafe and given a thumbnail before it vanishes, to see what the update
    // pass resets and what it keeps.
    goneFile->setIsSafe(false);
    goneFile->setComputedThumbnail(QImage(8, 8, QImage::Format_RGB32));
    ASSERT_TRUE(goneFile->hasThumbnail());
    std::remove(gone.c_str());

    // The pass records isOnDisk for each file and marks the missing one safe again.
    library()->updateDatabase();
    EXPECT_TRUE(fileAt(kept)->boolForKey("isOnDisk"));
    EXPECT_FALSE(goneFile->boolForKey("isOnDisk"));
    EXPECT_TRUE(goneFile->isSafe()) << "a missing file gets another chance should it come back";
    // allFiles lists only files found on disk, so just the kept one appears.
    auto listed = *QBFile::allFiles();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->path(), kept);
    EXPECT_TRUE(goneFile->hasThumbnail()) << "the record and its thumbnail stay";
    // Nothing is deleted, and both records are still in the store.
    EXPECT_EQ(allRecords().size(), 2u);
}

TEST_F(QBMediaLibraryTest, allFilesSortsTitlesWithoutRegardToCase)
{
    library()->addFilePaths({ documentWithSize("beta.avi"), documentWithSize("Alpha.avi"), documentWithSize("gamma.avi") });
    // The update pass runs first, since allFiles lists only the files the pass found on disk.
    library()->updateDatabase();
    auto files = QBFile::allFiles();
    ASSERT_TRUE(files);
    std::vector<std::string> titles;
    for (auto& file : *files)
        titles.push_back(file->title());
    // Titles come back cleaned, without their extensions.
    EXPECT_EQ(titles, (std::vector<std::string> { "Alpha", "beta", "gamma" }));
}

TEST_F(QBMediaLibraryTest, aBurstOfChangesIsSavedOnceASecondAfterItsLastChange)
{
    library()->addFilePath(documentWithSize("One.avi"));
    auto file = fileAt(FileSystem::join(Paths::documentsDirectory(), "One.avi"));
    // The add leaves unsaved changes and starts the one-second save delay.
    ASSERT_TRUE(context()->hasChanges());
    Clock::advance(0.9);
    // Worked timing: this change at 0.9 s restarts the delay. At 1.8 s only 0.9 s has passed since
    // it, so nothing is saved yet. At 2.0 s it has been 1.1 s and the save has run.
    file->setValueForKey("lastPosition", 0.5);
    Clock::advance(0.9);
    EXPECT_TRUE(context()->hasChanges()) << "each change restarts the delay";
    Clock::advance(0.2);
    EXPECT_FALSE(context()->hasChanges());

    // What was saved is in the file.
    auto key = file->objectID();
    // Resetting the shared library makes the next context read from the store file, so the value
    // must have really been written.
    QBMediaLibrary::resetSharedMediaLibrary();
    auto reread = context()->objectWithID({ key.entityName, context()->storeIdentifier(), key.key });
    ASSERT_TRUE(reread);
    EXPECT_DOUBLE_EQ(reread->doubleForKey("lastPosition"), 0.5);
}

TEST_F(QBMediaLibraryTest, aStoreThatCannotBeOpenedIsReplacedAndItsThumbnailsGo)
{
    FileSystem::createDirectory(Paths::libraryDirectory());
    // 4096 filler bytes give a store file that cannot be opened.
    std::ofstream(library()->storePath()) << std::string(4096, 'g');
    // A thumbnail left from the old store, which must go when the store is replaced.
    std::string staleThumbnail = library()->thumbnailFolderPath() + "/File/p1.png";
    FileSystem::createDirectory(FileSystem::deletingLastPathComponent(staleThumbnail));
    QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(staleThumbnail));

    // Asking for the context is what opens the store and so triggers the replacement.
    ASSERT_TRUE(context());
    EXPECT_FALSE(FileSystem::exists(staleThumbnail));
    EXPECT_FALSE(AlertView::visibleAlert()) << "a replaced store is no news to the user";
    // The new store works: a file can be added and saved.
    library()->addFilePath(documentWithSize("New.avi"));
    library()->save();
    EXPECT_FALSE(context()->hasChanges());
}

TEST_F(QBMediaLibraryTest, aStoreThatCannotBeMadeShowsTheAlertAndNothingBreaks)
{
    // The Library folder is a file: no store can live there.
    const std::string libraryFolder = Paths::libraryDirectory();
    // Removing the folder and writing a plain file in its place means no store can be created at
    // that path.
    FileSystem::removeItem(libraryFolder);
    std::ofstream(libraryFolder) << "not a folder";
    // Without a context the library shows the alert once it asks for one.
    EXPECT_FALSE(context());
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Corrupted Media Library");
    EXPECT_EQ(alert->message(), "There is nothing we can apparently do about it...");
    // Each of these calls must return quietly while there is no context, and allFiles then has
    // nothing to give.
    library()->addFilePaths({ "/tmp/x.avi" });
    library()->updateDatabase();
    library()->save();
    EXPECT_FALSE(QBFile::allFiles());
    // The alert is dismissed so it does not stay visible for later tests.
    ButtonPanel::dismissAllWithoutReports();
}

}
