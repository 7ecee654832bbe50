/*
 * Tests the camera-roll importer end to end: each test writes pictures or videos into a Camera
 * Roll folder under the test's home, starts a ProgressRecordingImporter into a vault folder, and
 * hands it assets either straight through the picker's selectedAssets or by taps in the album
 * grid. It then waits for the delegate's report and checks the stored names, contents,
 * orientation, thumbnails, the not-imported alert and the recorded progress texts. start must come
 * before any picker call, because it creates the importer and returns the picker presented after
 * one second of simulated time.
 */
#include "Classes/Common/FileImporting/CameraRollImportHelper.h"
#include "tests/Classes/Common/FileImporting/ImportTestFixture.h"
#include "tests/Classes/CustomUI/AlbumByTap.h"
#include "tests/Classes/SharedTestVideo.h"
#include "tests/support/MediaFixtures.h"

#include "Classes/Common/Constants.h"
#include "Classes/CustomUI/ZKPAlbumPickerController.h"
#include "Classes/CustomUI/ZKPAsset.h"
#include "Classes/CustomUI/ZKPAssetCell.h"
#include "Classes/CustomUI/ZKPAssetTablePicker.h"
#include "Classes/CustomUI/ZKPImagePickerController.h"

#include "platform/core/LocalizedStrings.h"
#include "platform/core/StringFormat.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "tests/Classes/SnapshotForViewing.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/PhotoLibrary.h"

#include <QImageReader>
#include <QImageWriter>

#include <mutex>

namespace {

// Records every progress report the overlay gets.
class ProgressRecordingImporter : public CameraRollImportHelper {
public:
    // Returns a copy taken under the lock, so a reader never sees the vector while setProgress is
    // appending to it.
    std::vector<std::string> texts() const
    {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }

protected:
    // The text is recorded before the call reaches the base class, so the overlay still gets every
    // report; the lock is released before that call.
    void setProgress(float progress, const std::string& text) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_texts.push_back(text);
        }
        CameraRollImportHelper::setProgress(progress, text);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

class CameraRollImportHelperTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // photo() and video() write into this folder; the library root is its parent, and
        // cameraRoll() reads the first group found there.
        roll = home() + "/Photos/Camera Roll";
        FileSystem::createDirectory(roll);
        PhotoLibrary::setRootDirectory(home() + "/Photos");
    }

    void TearDown() override
    {
        // The importer is dropped before the library root is cleared and before the base fixture
        // takes the window and presenter down.
        importer.reset();
        PhotoLibrary::setRootDirectory("");
        ImportTest::TearDown();
    }

    // Writes a 30 x 10 cyan JPEG; with orientation 6 the upright picture is 10 x 30, which the
    // root test checks on IMG_0.jpg.
    void photo(const std::string& name, int orientation = 1)
    {
        QImage image(30, 10, QImage::Format_RGB32);
        image.fill(Qt::cyan);
        ASSERT_TRUE(writeJpegWithOrientation(roll + "/" + name, image, orientation));
    }
    // An ASSERT inside a void helper only leaves the helper, so the calling test goes on after a
    // failed copy, with the failure recorded.
    void video(const std::string& name) { ASSERT_TRUE(copySharedTestVideo(roll + "/" + name)); }

    // The Camera Roll's assets in album order, as the grid hands them over.
    std::vector<std::shared_ptr<Asset>> cameraRoll()
    {
        std::vector<std::shared_ptr<Asset>> assets;
        auto groups = AssetsLibrary::readGroups(home() + "/Photos");
        // No group, or an empty list of groups, gives an empty vector, and the callers' size
        // assertions then fail.
        if (!groups || groups->empty())
            return assets;
        // Null assets from the enumeration are skipped, so the vector holds only real entries, in
        // album order.
        groups->front()->enumerateAssetsUsingBlock([&](const std::shared_ptr<Asset>& asset, int, bool&) {
            if (asset)
                assets.push_back(asset);
        });
        return assets;
    }

    // Each call makes a fresh importer, which releases the one from an earlier call. The cast
    // gives null when the presented controller is not an image picker, and every caller asserts on
    // that.
    std::shared_ptr<ZKPImagePickerController> start(const std::shared_ptr<Directory>& destination)
    {
        importer = std::make_shared<ProgressRecordingImporter>();
        importer->setDestinationDirectory(destination);
        importer->setBaseController(presenter);
        importer->setDelegate(recorder);
        importer->start();
        driver().advance(1.0);
        return std::dynamic_pointer_cast<ZKPImagePickerController>(presenter->presentedViewController());
    }

    // Skips the taps by calling selectedAssets directly. The overlay must appear at once with
    // "Importing" while the picker stays presented under it; afterwards both must be gone and the
    // delegate must have reported exactly once on the main thread. Tests that call this in a loop
    // therefore replace the recorder before each call.
    void importInto(const std::shared_ptr<Directory>& destination, const std::vector<std::shared_ptr<Asset>>& assets)
    {
        auto picker = start(destination);
        ASSERT_TRUE(picker);
        picker->selectedAssets(assets);
        ASSERT_TRUE(overlay());
        EXPECT_EQ(overlay()->lblLoading()->text(), localizedString("Importing"));
        EXPECT_EQ(presenter->presentedViewController(), picker) << "the picker stays under the overlay";
        waitForImport();
        EXPECT_FALSE(overlay());
        EXPECT_FALSE(presenter->presentedViewController());
        EXPECT_EQ(recorder->finished, 1);
        EXPECT_TRUE(recorder->onMain);
    }

    // Unknown stands in for a missing album list, so such a picker matches neither the nullopt of
    // an unfiltered destination nor a Photo or Video filter.
    static std::optional<AssetType> pickerFilter(const std::shared_ptr<ZKPImagePickerController>& picker)
    {
        auto albums = std::dynamic_pointer_cast<ZKPAlbumPickerController>(picker->viewControllers().front());
        return albums ? albums->mediaType() : std::optional<AssetType>(AssetType::Unknown);
    }

    // Cancel on the album list, as the user taps it.
    void albumsCancel(const std::shared_ptr<ZKPImagePickerController>& picker)
    {
        // The second of simulated time lets the dismissal finish before the check that nothing is
        // presented.
        picker->cancelImagePicker();
        driver().advance(1.0);
        EXPECT_FALSE(presenter->presentedViewController());
    }

    // Opens the Camera Roll's album with a tap on its row and ticks the tiles at `picks` (in
    // the grid's order) with taps.
    std::shared_ptr<ZKPAssetTablePicker> tickByTaps(const std::shared_ptr<ZKPImagePickerController>& picker,
        const std::vector<int>& picks)
    {
        // Returns null when the album row does not open a grid, and the callers assert on that.
        auto grid = openAlbumByTap(driver(), *picker, 0, 300);
        if (!grid)
            return nullptr;
        for (int pick : picks) {
            // Rows hold four tiles, so pick 5 is in row 1. The cell is fetched and laid out first
            // so that its tiles have frames the tap can hit.
            auto cell = grid->tableView()->cellForRowAtIndexPath(IndexPath::forRow(pick / 4, 0));
            EXPECT_TRUE(cell);
            if (!cell)
                return nullptr;
            cell->layoutIfNeeded();
            // Tiles are indexed in the grid's order; at() throws when a pick is beyond the number
            // of tiles.
            driver().tap(*grid->zkpAssets().at(size_t(pick)));
            // Half a second between taps lets each tick settle before the next one.
            driver().advance(0.5);
        }
        return grid;
    }

    std::string roll;
    std::shared_ptr<ProgressRecordingImporter> importer;
};

// Phones store photos of 48 and 100 megapixels; a picture whose header claims 30000 x 30000
// pixels (a few hundred bytes that would make the JPEG library clear gigabytes) is refused,
// in the picker's grid and in the import, and the import goes on with the next one.
TEST_F(CameraRollImportHelperTest, photosOf48And100MegapixelsImportByTapsAndADecompressionBombIsRefused)
{
    // 8000 x 6000 is the 48 megapixel photo; the 12240 x 8160 one below is the 100 megapixel
    // photo.
    ASSERT_TRUE(writeLargePhoto(roll + "/IMG_0001.JPG", QSize(8000, 6000)));
    ASSERT_TRUE(writeDecompressionBomb(roll + "/IMG_0002.JPG", "jpeg", QSize(30000, 30000), true));
    // Held in portrait: stored landscape, turned a quarter clockwise by its orientation tag.
    ASSERT_TRUE(writeLargePhoto(roll + "/IMG_0003.JPG", QSize(12240, 8160), 6));
    auto trip = userFolder("Trip");
    auto picker = start(trip);
    ASSERT_TRUE(picker);
    // All three tiles are ticked, the bomb's included, so the refusal has to happen during the
    // import, not only in the grid.
    auto grid = tickByTaps(picker, { 0, 1, 2 });
    ASSERT_TRUE(grid);
    const auto& tiles = grid->zkpAssets();
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_FALSE(tiles[0]->asset()->thumbnail().isNull());
    EXPECT_TRUE(tiles[1]->asset()->thumbnail().isNull()) << "the bomb's tile shows no picture";
    EXPECT_FALSE(tiles[2]->asset()->thumbnail().isNull());
    saveSnapshotForViewing(driver(), "camera-roll-picker-large-photos-and-a-bomb");
    // The navigation bar's right view is the Transfer button that starts the import.
    driver().tap(*picker->navigationBar()->rightView());
    ASSERT_TRUE(overlay()) << "Transfer started the import";
    // One report is awaited for up to 600 seconds, because decoding the large photos is slow.
    waitForImport(1, 600);

    // The refused bomb takes no name: the portrait photo, third in the roll, becomes IMG_1.jpg.
    EXPECT_EQ(namesOf(trip), (std::vector<std::string> { "IMG_0.jpg", "IMG_1.jpg" }));
    EXPECT_EQ(FileSystem::listDirectory(trip->path()),
        (std::vector<std::string> { FileManager::directoryPreferencesFileName(), "IMG_0.jpg", "IMG_1.jpg",
            FileManager::thumbnailsFolderName() }))
        << "the refused picture left nothing behind";
    // The portrait photo is stored with its pixels turned, 8160 x 12240, and with no orientation
    // tag left for a reader to apply.
    for (const auto& [name, size] : { std::pair { "IMG_0.jpg", QSize(8000, 6000) }, std::pair { "IMG_1.jpg", QSize(8160, 12240) } }) {
        QImageReader stored(QString::fromStdString(trip->path() + "/" + name));
        EXPECT_EQ(stored.size(), size) << name;
        EXPECT_EQ(stored.transformation(), QImageIOHandler::TransformationNone) << name;
    }
    // Upright, the stored top-left quarter of the portrait photo lies top right; the
    // thumbnail is the middle square of it.
    QImage thumbnail(QString::fromStdString(thumbnailIn(trip->path(), "IMG_1.jpg")), "png");
    // On the 100 x 100 thumbnail, the point (75, 25) lies in the top-right quarter, which has the
    // corner colour, and (25, 75) lies in the rest.
    ASSERT_EQ(thumbnail.size(), QSize(100, 100));
    EXPECT_TRUE(similarColours(thumbnail.pixelColor(75, 25), largePhotoCorner));
    EXPECT_TRUE(similarColours(thumbnail.pixelColor(25, 75), largePhotoRest));
    EXPECT_TRUE(hasThumbnail(trip, "IMG_0.jpg"));

    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    // The alert counts the one refused picture.
    EXPECT_EQ(alert->message(), formatString(localizedString("NotImportedMsg"), 1));
    ASSERT_TRUE(driver().pressAlertButton(0));
}

// A picture of every kind the vault lists, TIFFs of 8 and 16 bits a channel among them, is
// chosen by taps in the picker's grid, shows its tile there and arrives as an upright JPEG of
// its colour with a thumbnail.
TEST_F(CameraRollImportHelperTest, everyPictureKindOfTheFileTypeTableImportsByTapsWithItsThumbnail)
{
    // One sample per picture kind; each sample gives its extension, codec, pixel format and
    // colour.
    const auto samples = everyPictureKindSample();
    const QSize size(48, 32);
    std::vector<int> picks;
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto& sample = samples[i];
        // Source names are numbered from 1 and zero-padded to four digits, so the first sample
        // becomes IMG_0001 with its own extension.
        const std::string name = formatString("IMG_%04d.", int(i) + 1) + sample.extension;
        ASSERT_TRUE(makeTestPicture(roll + "/" + name, sample.codec, sample.pixelFormat, size, sample.colour)) << name;
        picks.push_back(int(i));
    }
    // And a TIFF held in portrait: stored landscape with its orientation tag a quarter turn.
    QImage landscape(size, QImage::Format_RGB32);
    landscape.fill(Qt::darkGreen);
    // The portrait TIFF takes the next number after the samples and is written with a quarter-turn
    // transformation, which the upright check at the end relies on.
    QImageWriter turned(QString::fromStdString(roll + formatString("/IMG_%04d.TIF", int(samples.size()) + 1)), "tiff");
    turned.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(turned.write(landscape));
    // Its index follows the samples, so every tile in the grid is ticked.
    picks.push_back(int(samples.size()));

    auto trip = userFolder("Trip");
    auto picker = start(trip);
    ASSERT_TRUE(picker);
    auto grid = tickByTaps(picker, picks);
    ASSERT_TRUE(grid);
    const auto& tiles = grid->zkpAssets();
    ASSERT_EQ(tiles.size(), picks.size()) << "the camera roll lists every kind";
    for (size_t i = 0; i < tiles.size(); ++i)
        EXPECT_FALSE(tiles[i]->asset()->thumbnail().isNull()) << "tile " << i << " shows its picture";
    saveSnapshotForViewing(driver(), "camera-roll-picker-every-picture-kind");
    driver().tap(*picker->navigationBar()->rightView());
    ASSERT_TRUE(overlay()) << "Transfer started the import";
    waitForImport();

    // The alert's message is added to the failure output only when an alert is shown.
    EXPECT_FALSE(AlertView::visibleAlert()) << "everything arrived: " << (AlertView::visibleAlert() ? AlertView::visibleAlert()->message() : "");
    ASSERT_EQ(namesOf(trip).size(), picks.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // Imported names are numbered from 0 in the order of the ticks, so the stored picture at
        // index i comes from sample i.
        const std::string name = "IMG_" + std::to_string(i) + ".jpg";
        SCOPED_TRACE(samples[i].extension);
        EXPECT_EQ(namesOf(trip)[i], name);
        QImageReader stored(QString::fromStdString(trip->path() + "/" + name));
        EXPECT_EQ(stored.format(), "jpeg");
        QImage picture = stored.read();
        EXPECT_EQ(picture.size(), size);
        EXPECT_TRUE(similarColours(centreColour(picture), samples[i].colour)) << centreColour(picture).name().toStdString();
        EXPECT_TRUE(hasThumbnail(trip, name));
    }
    // The last stored name belongs to the portrait TIFF; its 48 x 32 source must now read as 32 x
    // 48 with no transformation.
    QImageReader upright(QString::fromStdString(trip->path() + "/" + namesOf(trip).back()));
    EXPECT_EQ(upright.size(), size.transposed()) << "the portrait TIFF is stored upright";
    EXPECT_EQ(upright.transformation(), QImageIOHandler::TransformationNone);
}

TEST_F(CameraRollImportHelperTest, intoTheRootPicturesAndVideosGoToTheirFolders)
{
    photo("IMG_0001.JPG", 6);
    photo("IMG_0002.JPG");
    video("IMG_0003.MOV");
    video("IMG_0004.AVI");
    video("IMG_0005.MP4");
    // The assets are listed while all five files exist; the removal just below is what makes the
    // fifth export fail.
    auto assets = cameraRoll();
    ASSERT_EQ(assets.size(), 5u);
    // The last video disappears from the library before its turn: its export fails.
    ASSERT_TRUE(FileSystem::removeItem(roll + "/IMG_0005.MP4"));

    auto root = FileManager::getRootDirectory();
    auto pictures = FileManager::getDefaultDirectoryForFileType(FileTypePicture);
    auto videos = FileManager::getDefaultDirectoryForFileType(FileTypeVideo);
    // The root's listing is taken before the import so that the check afterwards shows nothing was
    // put at the root itself.
    auto rootNames = namesOf(root);
    // The preferences files of both default folders are removed here, so the checks after the
    // import show that the import writes them again.
    FileSystem::removeItem(FileSystem::join(pictures->path(), FileManager::directoryPreferencesFileName()));
    FileSystem::removeItem(FileSystem::join(videos->path(), FileManager::directoryPreferencesFileName()));
    importInto(root, assets);

    EXPECT_EQ(namesOf(root), rootNames);
    EXPECT_EQ(namesOf(pictures), (std::vector<std::string> { "IMG_0.jpg", "IMG_1.jpg" }));
    EXPECT_EQ(namesOf(videos), (std::vector<std::string> { "video_0.mov", "video_1.avi" }));
    EXPECT_EQ(FileSystem::listDirectory(videos->path()),
        (std::vector<std::string> { FileManager::directoryPreferencesFileName(), FileManager::thumbnailsFolderName(), "video_0.mov",
            "video_0.mov.duration_property", "video_1.avi", "video_1.avi.duration_property" }))
        << "the failed video leaves no file";
    // The AVI's bytes must equal the source's, and it keeps its .avi extension.
    EXPECT_EQ(FileSystem::readFile(FileSystem::join(videos->path(), "video_1.avi")), FileSystem::readFile(roll + "/IMG_0004.AVI"))
        << "the AVI is copied as it is, under its own extension";
    EXPECT_TRUE(hasThumbnail(videos, "video_1.avi"));
    ASSERT_TRUE(AlertView::visibleAlert());
    EXPECT_EQ(AlertView::visibleAlert()->message(), formatString(localizedString("NotImportedMsg"), 1));
    ASSERT_TRUE(driver().pressAlertButton(0));
    EXPECT_EQ(QImageReader(QString::fromStdString(pictures->path() + "/IMG_0.jpg")).size(), QSize(10, 30)) << "upright";
    EXPECT_TRUE(hasThumbnail(pictures, "IMG_1.jpg"));
    EXPECT_TRUE(hasThumbnail(videos, "video_0.mov"));
    // The first element listed in the videos folder must be a File whose duration is one second.
    EXPECT_EQ(std::dynamic_pointer_cast<File>(videos->subelements().at(0))->duration(), 1.0);
    // The folders that received files have their preferences, though the import ran at the root.
    EXPECT_TRUE(FileSystem::exists(FileSystem::join(pictures->path(), FileManager::directoryPreferencesFileName())));
    EXPECT_TRUE(FileSystem::exists(FileSystem::join(videos->path(), FileManager::directoryPreferencesFileName())));
    // Ten texts for five assets: "0 of 5" first, then 1 to 4 twice each and "5 of 5" once, so the
    // failed last video still moves the count to 5.
    EXPECT_EQ(importer->texts(), (std::vector<std::string> { "0 of 5", "1 of 5", "1 of 5", "2 of 5", "2 of 5", "3 of 5", "3 of 5",
                                     "4 of 5", "4 of 5", "5 of 5" }));
    // The failed export is counted as well, which makes five.
    EXPECT_EQ(importer->exportCount(), 5);
}

TEST_F(CameraRollImportHelperTest, intoAUserFolderEverythingStaysThereUnderFreshNames)
{
    photo("a.jpg");
    video("b.mov");
    photo("c.jpg");
    auto trip = FileManager::createSubdirectoryForDirectory(FileManager::getRootDirectory(), "Trip");
    // Existing IMG_0.jpg and video_0.mov make numbering start at 1; pictures and videos count
    // separately, so a, b and c become IMG_1, video_1 and IMG_2.
    fileIn(trip, "IMG_0.jpg");
    fileIn(trip, "video_0.mov");
    importInto(trip, cameraRoll());
    EXPECT_EQ(namesOf(trip), (std::vector<std::string> { "IMG_0.jpg", "video_0.mov", "IMG_1.jpg", "video_1.mov", "IMG_2.jpg" }));
    EXPECT_EQ(importer->texts().back(), "3 of 3");
}

TEST_F(CameraRollImportHelperTest, everyKindOfVideoTheLibraryListsIsStillAVideoAfterARelaunch)
{
    // Every extension the library lists as a video and the export copies, written as the
    // library writes its own names, in capitals.
    for (const char* extension : { "mov", "mp4", "m4v", "3gp", "3gpp", "sdv", "avi", "mkv", "mpg", "mpeg", "webm" }) {
        SCOPED_TRACE(extension);
        // The roll is emptied on each pass so that cameraRoll() lists only this pass's clip.
        FileSystem::removeItem(roll);
        FileSystem::createDirectory(roll);
        // The source name has an upper-case extension, and the stored name is expected in lower
        // case.
        video("CLIP." + QString(extension).toUpper().toStdString());
        auto assets = cameraRoll();
        ASSERT_EQ(assets.size(), 1u);
        ASSERT_EQ(assets.front()->type(), AssetType::Video);
        // A fresh recorder keeps the single-report check in importInto true on each pass.
        recorder = std::make_shared<ImportRecorder>();
        auto trip = userFolder(std::string("Trip ") + extension);
        importInto(trip, assets);
        const std::string name = std::string("video_0.") + extension;
        ASSERT_EQ(namesOf(trip), (std::vector<std::string> { name }));

        // The tree as the next launch loads it from the disk.
        FileManager::remove();
        // After FileManager::remove the folder is found again by name in the tree as it is loaded
        // from the disk, so the video type must come from what was stored.
        auto reloaded = FileManager::getRootDirectory()->getSubdirectoryWithName(trip->name());
        ASSERT_TRUE(reloaded);
        auto file = reloaded->getSubfileWithName(name);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->type(), FileTypeVideo);
    }
}

TEST_F(CameraRollImportHelperTest, filesTheTreeDoesNotListKeepTheirNamesAndContents)
{
    photo("a.jpg");
    video("b.mov");
    auto trip = FileManager::createSubdirectoryForDirectory(FileManager::getRootDirectory(), "Trip");
    // On disk under the names the import generates first, but not in the tree: another
    // program put them there, or an earlier import was cut short.
    for (auto name : { "IMG_0.jpg", "video_0.mov" })
        writeFile(FileSystem::join(trip->path(), name), std::string("unlisted ") + name);
    // The unlisted files occupy the first generated names on disk, so the import has to look at
    // the disk and not only at the tree.
    importInto(trip, cameraRoll());
    EXPECT_EQ(namesOf(trip), (std::vector<std::string> { "IMG_1.jpg", "video_1.mov" })) << "the names moved on";
    // The unlisted files keep their contents, so nothing was written over them.
    for (auto name : { "IMG_0.jpg", "video_0.mov" })
        EXPECT_EQ(FileSystem::readTextFile(FileSystem::join(trip->path(), name)), std::string("unlisted ") + name) << name;
    EXPECT_TRUE(hasThumbnail(trip, "IMG_1.jpg"));
    EXPECT_TRUE(hasThumbnail(trip, "video_1.mov"));
}

TEST_F(CameraRollImportHelperTest, thePickerOffersWhatTheDestinationTakes)
{
    auto root = FileManager::getRootDirectory();
    auto pictures = FileManager::getDefaultDirectoryForFileType(FileTypePicture);
    auto videos = FileManager::getDefaultDirectoryForFileType(FileTypeVideo);
    auto clips = FileManager::createSubdirectoryForDirectory(videos, "Clips");
    auto trip = FileManager::createSubdirectoryForDirectory(root, "Trip");
    // A filter of nullopt means the picker offers every asset type.
    struct Row {
        const char* name;
        std::shared_ptr<Directory> destination;
        std::optional<AssetType> filter;
    };
    // The root and a user folder take anything; Pictures takes photos only, and a folder inside
    // Videos takes videos only.
    for (const Row& row : {
             Row { "the root", root, std::nullopt },
             Row { "Pictures", pictures, AssetType::Photo },
             Row { "a folder inside Videos", clips, AssetType::Video },
             Row { "a folder of the user's", trip, std::nullopt },
         }) {
        auto picker = start(row.destination);
        ASSERT_TRUE(picker) << row.name;
        EXPECT_EQ(pickerFilter(picker), row.filter) << row.name;
        albumsCancel(picker);
    }
    // The recorder is shared by all four rows and never replaced, so each cancel adds one report.
    EXPECT_EQ(recorder->finished, 4) << "each cancel reports the end of its import";
}

}

TEST_F(CameraRollImportHelperTest, theLogNamesNeitherThePickedAssetsNorWhereTheyWent)
{
    photo("beach-secret.jpg");
    video("party-secret.mov");
    video("gone-secret.mp4");
    auto assets = cameraRoll();
    ASSERT_EQ(assets.size(), 3u);
    // One export fails: its error is logged, without a name.
    ASSERT_TRUE(FileSystem::removeItem(roll + "/gone-secret.mp4"));
    auto hidden = FileManager::createSubdirectoryForDirectory(FileManager::getRootDirectory(), "Hidden Trip");

    // gtest's stderr capture collects everything the import logs while it runs.
    testing::internal::CaptureStderr();
    importInto(hidden, assets);
    auto log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(namesOf(hidden), (std::vector<std::string> { "IMG_0.jpg", "video_0.mov" }));
    // Neither the asset names, nor the folder's name, nor the generated names, nor file URLs, nor
    // the picker method's name may appear in the log.
    for (const char* name : { "-secret", "Hidden Trip", "IMG_0", "video_0", "file://", "selectedAssets" })
        EXPECT_EQ(log.find(name), std::string::npos) << name << " in the log:\n" << log;
    ASSERT_TRUE(AlertView::visibleAlert()) << "the failure is said on screen";
    // The alert must not show the failed asset's name either.
    EXPECT_EQ(AlertView::visibleAlert()->message().find("secret"), std::string::npos);
    ASSERT_TRUE(driver().pressAlertButton(0));
}

TEST_F(CameraRollImportHelperTest, whatDidNotArriveIsSaidOnScreenWithHowMany)
{
    struct Row {
        const char* name;
        std::vector<std::string> goneBeforeTheirTurn;
        int notImported;
    };
    // Names ending in .jpg are written as photos and the rest as videos; the rows remove some of
    // them before the import.
    const std::vector<std::string> chosen { "a.jpg", "b.mov", "c.mkv", "d.jpg", "e.webm" };
    for (const Row& row : {
             Row { "everything arrives", {}, 0 },
             Row { "one video is gone", { "b.mov" }, 1 },
             Row { "a picture and two videos are gone", { "c.mkv", "d.jpg", "e.webm" }, 3 },
         }) {
        SCOPED_TRACE(row.name);
        FileSystem::removeItem(roll);
        FileSystem::createDirectory(roll);
        for (const auto& name : chosen) {
            if (name.ends_with(".jpg"))
                photo(name);
            else
                video(name);
        }
        auto assets = cameraRoll();
        ASSERT_EQ(assets.size(), chosen.size());
        // The files are removed after the assets are listed, so those exports fail during the
        // import.
        for (const auto& name : row.goneBeforeTheirTurn)
            ASSERT_TRUE(FileSystem::removeItem(roll + "/" + name));
        recorder = std::make_shared<ImportRecorder>();
        // Each row imports into a new folder named after the row, so the name count starts from
        // zero.
        auto folder = FileManager::createSubdirectoryForDirectory(FileManager::getRootDirectory(), row.name);
        importInto(folder, assets);

        // Every file that is gone is missing from the folder and is counted as not imported.
        EXPECT_EQ(int(namesOf(folder).size()), int(chosen.size()) - row.notImported);
        EXPECT_EQ(importer->notImportedCount(), row.notImported);
        auto alert = AlertView::visibleAlert();
        // With nothing missing no alert may be shown, and the row ends here.
        if (!row.notImported) {
            EXPECT_FALSE(alert);
            continue;
        }
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), localizedString("Error"));
        EXPECT_EQ(alert->message(), formatString(localizedString("NotImportedMsg"), row.notImported));
        // Only the row with three missing files saves a snapshot of the alert.
        if (row.notImported == 3)
            saveSnapshotForViewing(driver(), "camera-roll-import-not-all-arrived");
        ASSERT_TRUE(driver().pressAlertButton(0));
        EXPECT_FALSE(AlertView::visibleAlert());
    }
}
