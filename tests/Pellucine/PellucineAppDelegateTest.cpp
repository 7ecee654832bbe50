/*
 * Tests how the app delegate picks videos out of Documents and catalogues them in slices on the
 * main loop. The fixture's Catalogue flattens the store's file records and the parse and thumbnail
 * work that was queued, so that scans run in different home folders can be compared. runWith posts
 * a callback that re-posts itself behind each piece of main-loop work until the scan ends, which
 * lets tests sample the store midway. The tests cover which names count as video, names that are
 * not UTF-8, a sliced scan against one whole pass, other work served between slices, and an end in
 * the middle of a scan.
 */
#include "tests/Pellucine/PellucineFixture.h"

#include "MediaLibrary/QBLibraryScan.h"
#include "MediaLibrary/QBShow.h"
#include "MediaLibrary/QBShowEpisode.h"

#include <QTemporaryDir>

#include <unistd.h>

namespace {

class PellucineAppDelegateTest : public PellucineFixture {
protected:
    // What a scan left in the catalogue, told apart from the home it ran in: each record in
    // the order it was made, by its path below Documents and the values the scan gives it,
    // and the work it queued.
    struct Catalogue {
        std::vector<std::string> records;
        size_t parses { 0 };
        size_t thumbnails { 0 };
        bool operator==(const Catalogue&) const = default;
    };

    static Catalogue catalogue(size_t parsesBefore, size_t thumbnailsBefore)
    {
        // Paths are cut down to their part below this prefix, so runs in different temporary homes
        // give equal strings.
        const std::string documents = Paths::documentsDirectory() + "/";
        Catalogue result;
        auto files = context()->fetch<QBFile>({ "File" }).value_or(std::vector<std::shared_ptr<QBFile>> {});
        // Sorting by object key makes the record order independent of the fetch order.
        std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a->objectID().key < b->objectID().key; });
        for (auto& file : files) {
            std::string path = file->path();
            if (path.starts_with(documents))
                path.erase(0, documents.size());
            auto episode = file->showEpisode();
            auto show = episode ? episode->show() : nullptr;
            // A file with no episode shows "-" for its show, and the booleans print as 0 or 1.
            result.records.push_back(path + " | " + file->title() + " | " + file->type() + " | onDisk "
                + std::to_string(file->boolForKey("isOnDisk")) + " | safe " + std::to_string(file->isSafe()) + " | "
                + (show ? show->name() : std::string("-")) + " | unsaved " + std::to_string(file->isInserted()));
        }
        // Both queues are shared across runs, so the counts are differences from the totals taken
        // before the scan.
        result.parses = QBFileParserQueue::sharedFileParserQueue().fileCount() - parsesBefore;
        result.thumbnails = QBThumbnailerQueue::sharedThumbnailerQueue().fileCount() - thumbnailsBefore;
        return result;
    }

    static size_t recordCount() { return context()->fetch<QBFile>({ "File" }).value_or(std::vector<std::shared_ptr<QBFile>> {}).size(); }

    // Runs `atEveryTurn` between every two pieces of work the main loop serves until the scan
    // ends: it is posted again each time it runs, behind the scan's next piece.
    void scanWith(const std::function<void()>& atEveryTurn)
    {
        // Starts the scan through the delegate's updateMediaLibrary with no other set-up.
        runWith([&] { delegate->updateMediaLibrary(); }, atEveryTurn);
    }

    // The same for whatever `start` sets going.
    void runWith(const std::function<void()>& start, const std::function<void()>& atEveryTurn)
    {
        // The closure is held by a shared_ptr but captures only a weak_ptr to itself, because a
        // strong capture would keep it alive for ever; once turns is reset at the end, the next
        // posted copy fails to lock and the chain stops.
        auto turns = std::make_shared<std::function<void()>>();
        *turns = [weakTurns = std::weak_ptr<std::function<void()>>(turns), atEveryTurn] {
            if (auto again = weakTurns.lock()) {
                atEveryTurn();
                dispatchAsyncMain(*again);
            }
        };
        // start runs first, so the first turn is queued behind whatever start posts.
        start();
        dispatchAsyncMain(*turns);
        waitForScan();
        turns.reset();
    }
};

TEST_F(PellucineAppDelegateTest, scanTakesVideoFilesOfTheTopLevelOnly)
{
    struct Case {
        const char* name;
        bool scanned;
    };
    // Extensions match regardless of case; a trailing space, an extra .part, or a name that is
    // only an extension with no dot are all rejected.
    const Case cases[] = {
        { "a.MKV", true },
        { "movie.mp4", true },
        { "Clip.WebM", true },
        { "old.rmvb", true },
        { "b.txt", false },
        { "c.mp4.part", false },
        { "mp4", false },
        { "trailer.mp4 ", false },
        { "show.ts", true },
        { "photo.jpg", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PellucineAppDelegate::isScannedFileName(c.name), c.scanned) << c.name;

    const std::string documents = Paths::documentsDirectory();
    for (const char* name : { "a.MKV", "b.txt", "c.mp4.part" })
        documentWithSize(name);
    // A folder whose name looks like a video is neither listed itself nor entered, so inner.mkv is
    // not picked up.
    ASSERT_TRUE(FileSystem::createDirectory(FileSystem::join(documents, "folder.mp4")));
    documentWithSize("folder.mp4/inner.mkv");
    EXPECT_EQ(PellucineAppDelegate::scannedFilePaths(documents), (std::vector<std::string> { FileSystem::join(documents, "a.MKV") }));
    // A missing folder gives an empty list rather than a failure.
    EXPECT_TRUE(PellucineAppDelegate::scannedFilePaths(FileSystem::join(documents, "missing")).empty());

    launch();
    ASSERT_EQ(allRecords().size(), 1u);
    EXPECT_EQ(allRecords().front()->path(), FileSystem::join(documents, "a.MKV"));
}

TEST_F(PellucineAppDelegateTest, filesAreListedUnderTheirNamesBytesWhateverTheEncoding)
{
    // Names as an older system wrote them: Latin-1 bytes, which are no UTF-8.
    const std::string latin1 = FileSystem::join(Paths::documentsDirectory(), "Caf\xe9 \xe0 minuit.mkv");
    const std::string utf8 = FileSystem::join(Paths::documentsDirectory(), "Caf\xc3\xa9 (2).mkv");
    documentWithSize("Caf\xe9 \xe0 minuit.mkv");
    documentWithSize("Caf\xc3\xa9 (2).mkv");
    launch();
    EXPECT_EQ(table().numberOfRowsInSection(0), 2);
    std::vector<std::string> paths;
    for (const auto& file : allRecords())
        paths.push_back(file->path());
    std::sort(paths.begin(), paths.end());
    // Paths compare by bytes, so the name whose fourth byte is 0xc3 sorts before the one with
    // 0xe9.
    EXPECT_EQ(paths, (std::vector<std::string> { utf8, latin1 }));

    // A second scan knows both again and adds nothing.
    scan();
    // Rescanning must match the existing records by their byte paths instead of adding duplicates.
    EXPECT_EQ(allRecords().size(), 2u);
    EXPECT_EQ(table().numberOfRowsInSection(0), 2);
}


// The scan lists Documents on a background thread and catalogues it a slice per turn of the
// main loop; what it leaves is what the whole list added at once and one update pass leave.
TEST_F(PellucineAppDelegateTest, theScanInSlicesCataloguesExactlyWhatOnePieceDid)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& documents, const std::string& outside)> make;
    };
    // Makes a file of the given size with ftruncate, so even the large ones cost no writing.
    const auto file = [](const std::string& path, uint64_t size = 10) {
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(::ftruncate(fd, off_t(size)), 0);
        ::close(fd);
    };
    const std::vector<Case> cases {
        { "empty", [](const std::string&, const std::string&) {} },
        { "nested folders",
            [&](const std::string& documents, const std::string&) {
                file(documents + "/Top.mkv");
                file(documents + "/notes.txt");
                for (const char* folder : { "/Season 1", "/Season 1/Extras", "/folder.mp4" })
                    ASSERT_TRUE(FileSystem::createDirectory(documents + folder));
                file(documents + "/Season 1/Show.S01E01.avi");
                file(documents + "/Season 1/Extras/Making.Of.mkv");
                file(documents + "/folder.mp4/inner.mkv");
            } },
        { "thousands of files, movies and episodes among them",
            [&](const std::string& documents, const std::string&) {
                // Every 500th file (0, 500, 1000 and 1500) is 150,000,000 bytes and the rest are
                // 10.
                for (int i = 0; i < 2000; ++i)
                    file(documents + "/Some.Movie." + std::to_string(i) + ".XviD.avi", i % 500 == 0 ? 150'000'000 : 10);
                // Episodes run from S01E01 to S01E39, zero-padded below ten.
                for (int i = 1; i < 40; ++i)
                    file(documents + "/Show.Name.S01E" + (i < 10 ? "0" : "") + std::to_string(i) + ".mkv");
                file(documents + "/s02e03 No Show.mp4");
                file(documents + "/readme.txt");
            } },
        { "links",
            [&](const std::string& documents, const std::string& outside) {
                file(outside + "/real.mkv");
                ASSERT_TRUE(FileSystem::createDirectory(outside + "/videos.mkv"));
                file(outside + "/videos.mkv/inside.mkv");
                // Makes a link to a file, a link to a folder named like a video, and a link to
                // nothing.
                ASSERT_EQ(::symlink((outside + "/real.mkv").c_str(), (documents + "/to file.mkv").c_str()), 0);
                ASSERT_EQ(::symlink((outside + "/videos.mkv").c_str(), (documents + "/to folder.mkv").c_str()), 0);
                ASSERT_EQ(::symlink((outside + "/gone.mkv").c_str(), (documents + "/dangling.mkv").c_str()), 0);
                file(documents + "/plain.mkv");
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Catalogue onePiece;
        Catalogue slices;
        // Each case is built twice: once catalogued in one pass, and once by the delegate's sliced
        // scan.
        for (bool sliced : { false, true }) {
            // Each run in a home of its own, made alike.
            QTemporaryDir home;
            QTemporaryDir outside;
            // Resets the shared library before switching home, so neither run sees records from
            // the other.
            QBMediaLibrary::resetSharedMediaLibrary();
            Paths::setHomeDirectory(home.path().toStdString());
            const std::string documents = Paths::documentsDirectory();
            ASSERT_TRUE(FileSystem::createDirectory(documents));
            c.make(documents, outside.path().toStdString());
            library()->libraryDidDisappear();
            // Queue totals before this run; catalogue subtracts them.
            const size_t parses = QBFileParserQueue::sharedFileParserQueue().fileCount();
            const size_t thumbnails = QBThumbnailerQueue::sharedThumbnailerQueue().fileCount();
            if (sliced) {
                delegate = PellucineAppDelegate::createWithMainInterface();
                // Only the delegate's scan runs here, with no launch, so nothing but the scan adds
                // records.
                scan();
                slices = catalogue(parses, thumbnails);
                delegate->applicationWillTerminate(Application::shared());
                delegate.reset();
            } else {
                // The reference result: the delegate's own path list added at once, followed by
                // one update pass.
                library()->addFilePaths(PellucineAppDelegate::scannedFilePaths(documents));
                library()->updateDatabase();
                onePiece = catalogue(parses, thumbnails);
            }
            QBMediaLibrary::resetSharedMediaLibrary();
            // Restores the fixture's own home after each run.
            Paths::setHomeDirectory(m_home.path().toStdString());
        }
        EXPECT_EQ(slices.records, onePiece.records);
        EXPECT_EQ(slices.parses, onePiece.parses);
        EXPECT_EQ(slices.thumbnails, onePiece.thumbnails);
    }
}

TEST_F(PellucineAppDelegateTest, theMainLoopServesOtherWorkBetweenTheSlicesOfAScan)
{
    // One more file than three slices, so adding the second batch takes at least four slices.
    const size_t files = 3 * QBLibraryScan::filesPerSlice + 1;
    for (size_t i = 0; i < files; ++i)
        documentWithSize("Clip " + std::to_string(i) + ".mkv");
    launch();
    ASSERT_EQ(recordCount(), files);

    for (size_t i = 0; i < files; ++i)
        documentWithSize("More " + std::to_string(i) + ".mkv");
    std::set<size_t> countsSeen;
    // A set keeps one entry for each distinct record count seen between pieces of work.
    scanWith([&] { countsSeen.insert(recordCount()); });
    // Work posted beside the scan ran while it added the new files, slice by slice.
    const auto midway = std::count_if(countsSeen.begin(), countsSeen.end(), [&](size_t count) { return count > files && count < 2 * files; });
    EXPECT_GE(midway, 2) << ::testing::PrintToString(countsSeen);
    EXPECT_EQ(recordCount(), 2 * files);
    EXPECT_EQ(table().numberOfRowsInSection(0), int(2 * files));
}

TEST_F(PellucineAppDelegateTest, theMainLoopServesOtherWorkWhileTheListBringsALargeCatalogueUpToDateAsItsScreenLoads)
{
    const size_t files = 3 * QBLibraryScan::filesPerSlice + 1;
    std::vector<std::string> paths;
    for (size_t i = 0; i < files; ++i)
        paths.push_back(documentWithSize("Clip " + std::to_string(i) + ".mkv"));
    launch();
    ASSERT_EQ(recordCount(), files);
    // Ends the first run, so the next delegate starts from the saved store.
    delegate->applicationWillTerminate(Application::shared());
    delegate.reset();

    // Gone while the program was not running: the list's update pass marks them off the disk.
    for (const auto& path : paths)
        ASSERT_TRUE(FileSystem::removeItem(path));
    // Counts the records still marked as on disk.
    const auto onDiskCount = [] {
        return context()->fetch<QBFile>({ "File", Predicate::equals("isOnDisk", true) }).value_or(std::vector<std::shared_ptr<QBFile>> {}).size();
    };
    std::set<size_t> countsSeen;
    runWith(
        [&] {
            delegate = PellucineAppDelegate::createWithMainInterface();
            Application::shared().setDelegate(delegate);
            // The list's screen loads as the window shows.
            delegate->applicationDidFinishLaunchingWithOptions(Application::shared(), {});
        },
        [&] { countsSeen.insert(onDiskCount()); });
    // A count strictly between 0 and files was sampled partway through the marking, and at least
    // two such samples are required.
    const auto midway = std::count_if(countsSeen.begin(), countsSeen.end(), [&](size_t count) { return count > 0 && count < files; });
    EXPECT_GE(midway, 2) << ::testing::PrintToString(countsSeen);
    EXPECT_EQ(onDiskCount(), 0u);
    // The records stay in the store, marked as off the disk, while the table shows none and the
    // no-media screen is up.
    EXPECT_EQ(recordCount(), files);
    EXPECT_EQ(table().numberOfRowsInSection(0), 0);
    EXPECT_TRUE(list()->isShowingNoMediaViewController());
}

// The program's end between two slices: what the scan added is whole and saved, and the next
// start catalogues the rest, each file once.
TEST_F(PellucineAppDelegateTest, anEndInTheMiddleOfAScanLeavesAWholeCatalogueThatTheNextStartCompletes)
{
    // Four whole slices, with the program ended once two are catalogued.
    const size_t files = 4 * QBLibraryScan::filesPerSlice;
    for (size_t i = 0; i < files; ++i)
        documentWithSize("Movie " + std::to_string(i) + ".mkv");
    delegate = PellucineAppDelegate::createWithMainInterface();
    Application::shared().setDelegate(delegate);
    delegate->applicationDidFinishLaunchingWithOptions(Application::shared(), {});
    bool ended = false;
    scanWith([&] {
        // Ends the program only once, at the first turn with at least two slices catalogued.
        if (!ended && recordCount() >= 2 * QBLibraryScan::filesPerSlice) {
            ended = true;
            delegate->applicationWillTerminate(Application::shared());
        }
    });
    ASSERT_TRUE(ended);
    // After the end, the delegate must report no scan in progress even though files remained.
    EXPECT_FALSE(delegate->isScanning());
    EXPECT_FALSE(context()->hasChanges()) << "every slice added was saved";
    delegate.reset();
    // Drops the in-memory library so that allRecords reads back from the store.
    QBMediaLibrary::resetSharedMediaLibrary();

    // As the next start reads the store.
    auto saved = allRecords();
    EXPECT_GE(saved.size(), 2 * QBLibraryScan::filesPerSlice);
    EXPECT_LT(saved.size(), files);
    // A count that is a multiple of filesPerSlice shows that no slice was saved in part.
    EXPECT_EQ(saved.size() % QBLibraryScan::filesPerSlice, 0u) << "slices are added whole";
    for (auto& file : saved) {
        EXPECT_FALSE(file->title().empty());
        EXPECT_TRUE(file->isClip());
        EXPECT_TRUE(FileSystem::exists(file->path()));
    }

    launch();
    std::set<std::string> paths;
    for (auto& file : allRecords())
        paths.insert(file->path());
    EXPECT_EQ(allRecords().size(), files);
    // A set of paths as large as the record count means no file was catalogued twice.
    EXPECT_EQ(paths.size(), files) << "each file once";
    EXPECT_EQ(table().numberOfRowsInSection(0), int(files));
}

}
