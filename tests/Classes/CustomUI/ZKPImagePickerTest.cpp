/*
 * Tests the image picker against a throwaway photo library, where each album is a folder of
 * generated JPEG files or copied videos under the test folder. Each test writes its files, then
 * calls `present()`, which wraps an album picker in an image picker and shows it modally over a
 * plain view controller. Because the library answers in the background, `waitForAlbums()` must run
 * before rows are read or an album is opened. The tests then inspect album rows, grid titles, tick
 * limits and alerts, and the record kept by `RecordingPickerDelegate`. `SetUp` points the library
 * at the test folder, and `TearDown` undoes that and every other global setting the tests change.
 */
#include "Classes/CustomUI/ZKPAlbumPickerController.h"
#include "Classes/CustomUI/ZKPAsset.h"
#include "Classes/CustomUI/ZKPAssetCell.h"
#include "Classes/CustomUI/ZKPAssetTablePicker.h"
#include "Classes/CustomUI/ZKPImagePickerController.h"

#include "tests/Classes/CustomUI/AlbumByTap.h"
#include "tests/Classes/SnapshotForViewing.h"
#include "tests/platform/ui/UiTestFixture.h"
#include "tests/Classes/SharedTestVideo.h"

#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/RunLoop.h"
#include "platform/core/StringFormat.h"
#include "platform/media/Asset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

namespace {

// Keeps every callback the picker makes: each transfer appends its asset list and each cancel adds
// one, so tests can compare against counts taken before an action.
class RecordingPickerDelegate : public ZKPImagePickerControllerDelegate {
public:
    void zkpImagePickerController(const std::shared_ptr<ZKPImagePickerController>&,
        const std::vector<std::shared_ptr<Asset>>& assets) override
    {
        picked.push_back(assets);
    }
    void zkpImagePickerControllerDidCancel(const std::shared_ptr<ZKPImagePickerController>&) override { ++cancels; }

    // One entry per transfer, in the order reported; an empty inner vector is a transfer that
    // handed over nothing.
    std::vector<std::vector<std::shared_ptr<Asset>>> picked;
    int cancels { 0 };
};

class ZKPImagePickerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The library root is set before any picker exists, so the album picker only ever reads
        // this test's folder, which nothing creates until a test writes into it.
        root = folder() + "/Photos";
        PhotoLibrary::setRootDirectory(root);
        presenter = std::make_shared<ViewController>();
        window->setRootViewController(presenter);
    }

    void TearDown() override
    {
        ButtonPanel::dismissAllWithoutReports();
        // The test's own references go first, so once the window lets go of the presenter nothing
        // held here keeps the picker or its grid alive for the wait below.
        albums.reset();
        picker.reset();
        window->setRootViewController(nullptr);
        presenter.reset();
        // Let the background preparation of any grid see that it is gone.
        RunLoop::runUntil([] { return false; }, 0.2);
        // Restores the library root, the resources folder and the strings that tests may change,
        // so the next test starts from the defaults.
        PhotoLibrary::setRootDirectory("");
        Paths::setResourcesDirectory("");
        LocalizedStrings::reload();
        UiTest::TearDown();
    }

    void photo(const std::string& album, const std::string& name)
    {
        QImage image(16, 12, QImage::Format_RGB32);
        // The hue is the name's hash modulo 360, so differently named files get different colours;
        // the image is always saved as JPEG, even under a name such as "e.png".
        image.fill(QColor::fromHsv(int(std::hash<std::string>()(name) % 360), 200, 220));
        // An album is simply a folder under the root, created on first use.
        FileSystem::createDirectory(root + "/" + album);
        ASSERT_TRUE(image.save(QString::fromStdString(root + "/" + album + "/" + name), "jpeg"));
    }
    void video(const std::string& album, const std::string& name)
    {
        FileSystem::createDirectory(root + "/" + album);
        ASSERT_TRUE(copySharedTestVideo(root + "/" + album + "/" + name));
    }

    // The picker as the camera-roll importer presents it.
    void present(std::optional<AssetType> mediaType = std::nullopt)
    {
        albums = std::make_shared<ZKPAlbumPickerController>();
        // The media type must be set on the album picker before it is wrapped and shown;
        // `std::nullopt` means no filter.
        albums->setMediaType(mediaType);
        picker = std::make_shared<ZKPImagePickerController>(albums);
        // The album picker is the image picker's root and is also told its parent explicitly, and
        // the delegate is attached before presentation.
        albums->setParent(picker);
        picker->setDelegate(delegate);
        presenter->presentModalViewController(picker, false);
        driver().runPending();
    }

    // The library answers from the background; waits until it has, or until `seconds` pass
    // when no album will come.
    void waitForAlbums(double seconds = 10)
    {
        // Returns on timeout without failing, so a library that will never produce albums just
        // costs `seconds`.
        RunLoop::runUntil([&] { return !albums->assetGroups().empty(); }, seconds);
        driver().runPending();
    }

    std::vector<std::string> rowTexts()
    {
        std::vector<std::string> texts;
        auto table = albums->tableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(row, 0));
            // Rows whose cell is not on screen come back null and are recorded as "<off screen>",
            // which fails the comparison instead of dereferencing null.
            texts.push_back(cell ? cell->textLabel()->text() : "<off screen>");
        }
        return texts;
    }

    // Opens an album row and waits for its grid to be complete.
    std::shared_ptr<ZKPAssetTablePicker> openAlbum(int row) { return openAlbumByTap(driver(), *picker, row); }

    // Taps `buttons[i]` on the i-th alert in turn, with one second for each alert to go and the
    // next to come, and stops early if none is showing; afterwards no alert may remain, so the
    // list must cover the whole chain.
    std::vector<std::string> alertTitlesUntilCancelled(const std::vector<int>& buttons)
    {
        std::vector<std::string> titles;
        for (int button : buttons) {
            auto alert = AlertView::visibleAlert();
            if (!alert)
                break;
            titles.push_back(alert->title());
            driver().tap(*alert->buttonViewAtIndex(button));
            driver().advance(1.0);
        }
        EXPECT_FALSE(AlertView::visibleAlert());
        return titles;
    }

    // Only last path components, so expectations do not depend on where the library root lies.
    static std::vector<std::string> namesOf(const std::vector<std::shared_ptr<Asset>>& assets)
    {
        std::vector<std::string> names;
        for (const auto& asset : assets)
            names.push_back(FileSystem::lastPathComponent(asset->path()));
        return names;
    }

    std::string root;
    std::shared_ptr<ViewController> presenter;
    std::shared_ptr<ZKPAlbumPickerController> albums;
    std::shared_ptr<ZKPImagePickerController> picker;
    std::shared_ptr<RecordingPickerDelegate> delegate { std::make_shared<RecordingPickerDelegate>() };
};

// Each row reads "name (count)", and the count follows the filter: "Beach" holds one photo and one
// video, giving 2 unfiltered, 1 under Videos and 1 under Pictures. "Empty" never appears, and
// neither does any album the filter leaves empty.
TEST_F(ZKPImagePickerTest, albumsListWhatTheDestinationTakes)
{
    photo("Beach", "c.jpg");
    video("Beach", "d.mov");
    photo("Camera Roll", "a.jpg");
    photo("Camera Roll", "b.jpg");
    photo("Screens", "e.png");
    FileSystem::createDirectory(root + "/Empty");

    struct Row {
        const char* name;
        std::optional<AssetType> mediaType;
        std::vector<std::string> rows;
    };
    for (const Row& row : {
             Row { "a folder of the user's", std::nullopt, { "Camera Roll (2)", "Beach (2)", "Screens (1)" } },
             Row { "under Videos", AssetType::Video, { "Beach (1)" } },
             Row { "under Pictures", AssetType::Photo, { "Camera Roll (2)", "Beach (1)", "Screens (1)" } },
         }) {
        // Each row presents a fresh picker on the same presenter and dismisses it at the end; the
        // check after the loop shows that this dismissal is never reported as a cancel.
        present(row.mediaType);
        waitForAlbums();
        EXPECT_EQ(rowTexts(), row.rows) << row.name;
        EXPECT_EQ(albums->title(), localizedString("SelectAnAlbum")) << row.name;
        if (!row.mediaType)
            saveSnapshotForViewing(driver(), "picker-albums");
        presenter->dismissModalViewControllerAnimated(false);
        driver().runPending();
    }
    EXPECT_EQ(delegate->cancels, 0);
}

// The grid title depends on which kinds the opened album offers under the filter: "Camera Roll"
// holds a photo and a video, so unfiltered it picks both, and filtered it picks only the filtered
// kind.
TEST_F(ZKPImagePickerTest, theGridSaysWhetherItPicksPhotosVideosOrBoth)
{
    photo("Camera Roll", "a.jpg");
    video("Camera Roll", "b.mov");
    photo("Screens", "c.png");
    video("Clips", "d.mp4");
    struct Row {
        const char* name;
        std::optional<AssetType> mediaType;
        int album;
        const char* title;
    };
    for (const Row& row : {
             Row { "photos and videos, unfiltered", std::nullopt, 0, "PickPhotosAndVideos" },
             Row { "photos only, unfiltered", std::nullopt, 2, "PickPhotos" },
             Row { "videos only, unfiltered", std::nullopt, 1, "PickVideos" },
             Row { "the same album under Videos", AssetType::Video, 0, "PickVideos" },
             Row { "the same album under Pictures", AssetType::Photo, 0, "PickPhotos" },
         }) {
        present(row.mediaType);
        waitForAlbums();
        auto grid = openAlbum(row.album);
        ASSERT_TRUE(grid) << row.name;
        EXPECT_EQ(grid->title(), localizedString(row.title)) << row.name;
        // The title must reach the navigation bar's top item as well as the grid itself.
        EXPECT_EQ(picker->navigationBar()->topItem()->title(), localizedString(row.title)) << row.name;
        if (row.mediaType == AssetType::Video)
            saveSnapshotForViewing(driver(), "picker-grid-videos");
        if (std::string(row.title) == "PickPhotosAndVideos")
            saveSnapshotForViewing(driver(), "picker-grid-photos-and-videos");
        presenter->dismissModalViewControllerAnimated(false);
        driver().runPending();
    }
}

TEST_F(ZKPImagePickerTest, anEmptyLibraryShowsNoItems)
{
    // The library exists but holds one empty album, which is why the short wait below simply runs
    // out.
    FileSystem::createDirectory(root + "/Camera Roll");
    present();
    waitForAlbums(0.5);
    EXPECT_EQ(albums->title(), localizedString("NoItems"));
    EXPECT_EQ(albums->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(AlertView::visibleAlert());

    // The right bar button is the cancel button: it must report the cancel, but leave dismissal to
    // the presenter.
    albums->navigationItem()->rightBarButtonItem()->press();
    EXPECT_EQ(delegate->cancels, 1) << "Cancel reports the cancellation";
    EXPECT_EQ(picker->presentingViewController(), presenter) << "the picker never dismisses itself";
}

// Nothing is written under the library root here, unlike the empty-library case, and the picker
// answers with a chain of alerts that ends in exactly one cancel.
TEST_F(ZKPImagePickerTest, aRefusedLibraryExplainsInAlertsAndThenCancels)
{
    struct Row {
        const char* name;
        std::vector<int> buttons;
        std::vector<std::string> titles;
    };
    for (const Row& row : {
             // Button 1 on the first alert cancels at once, while each tap on button 0 brings a
             // further alert; the fourth tap on button 0 ends the chain.
             Row { "OK at once", { 1 }, { "Notification" } },
             Row { "tell me more", { 0, 0, 0, 0 },
                 { "Notification", "Some clarification...", "Some more clarification...", "Some more clarification..." } },
         }) {
        // The delegate outlives the loop, so cancels are counted relative to earlier rows.
        int cancelsBefore = delegate->cancels;
        present();
        RunLoop::runUntil([] { return AlertView::visibleAlert() != nullptr; }, 5);
        EXPECT_EQ(alertTitlesUntilCancelled(row.buttons), row.titles) << row.name;
        EXPECT_EQ(delegate->cancels, cancelsBefore + 1) << row.name;
        presenter->dismissModalViewControllerAnimated(false);
    }
}

TEST_F(ZKPImagePickerTest, aTranslationThatIsKOExplainsInOneAlert)
{
    QTemporaryDir resources;
    FileSystem::createDirectory(resources.filePath("strings").toStdString());
    // The strings file gives "WhoAmI" the value named in the test and translates "Error"; with it,
    // a single alert appears, tagged as the last one, and one tap cancels.
    ASSERT_TRUE(FileSystem::writeAtomically(resources.filePath("strings/test.strings").toStdString(),
        std::string("\"WhoAmI\" = \"KO\";\n\"Error\" = \"Fehler\";\n")));
    Paths::setResourcesDirectory(resources.path().toStdString());
    // The reload makes the new strings visible to the picker before it is presented; `TearDown`
    // reloads again once the folder is reset.
    LocalizedStrings::reload();
    present();
    RunLoop::runUntil([] { return AlertView::visibleAlert() != nullptr; }, 5);
    ASSERT_TRUE(AlertView::visibleAlert());
    EXPECT_EQ(AlertView::visibleAlert()->tag(), ZKPAlbumPickerController::LastAlertTag);
    EXPECT_EQ(alertTitlesUntilCancelled({ 0 }), std::vector<std::string> { "Fehler" });
    EXPECT_EQ(delegate->cancels, 1);
}

TEST_F(ZKPImagePickerTest, theGridTicksAtMostFiftyAndHandsThemOverInAlbumOrder)
{
    // 55 photos plus one video make 56 tiles; at four per row that is 14 rows, the last row
    // holding 56 - 52 = 4 tiles.
    for (int i = 1; i <= 55; ++i)
        photo("Camera Roll", formatString("IMG_%04d.JPG", i));
    video("Camera Roll", "IMG_0056.MOV");
    present();
    waitForAlbums();
    auto grid = openAlbum(0);
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->zkpAssets().size(), 56u);
    auto table = grid->tableView();
    EXPECT_EQ(table->numberOfRowsInSection(0), 14);
    EXPECT_EQ(grid->assetsForIndexPath(IndexPath::forRow(13, 0)).size(), 4u);
    auto firstRow = std::dynamic_pointer_cast<ZKPAssetCell>(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    ASSERT_TRUE(firstRow);
    firstRow->layoutIfNeeded();
    std::vector<double> xs;
    for (const auto& tile : firstRow->rowAssets())
        xs.push_back(tile->frame().x());
    // The four tiles of a row start 79 points apart, from x = 4 to x = 241.
    EXPECT_EQ(xs, (std::vector<double> { 4, 83, 162, 241 }));
    EXPECT_TRUE(grid->transferButtonItem()->isEnabled()) << "Transfer starts enabled";

    // Taps on a tile tick and untick it, however often its row was laid out.
    const auto& first = firstRow->rowAssets()[0];
    // A forced second layout must not detach taps from the tile object held in `first`.
    firstRow->setNeedsLayout();
    firstRow->layoutIfNeeded();
    driver().tap(*first);
    driver().advance(0.5);
    EXPECT_TRUE(first->selected());
    saveSnapshotForViewing(driver(), "picker-grid");
    driver().tap(*first);
    driver().advance(0.5);
    EXPECT_FALSE(first->selected());
    // Transfer starts enabled, but once a tick has been taken back with nothing left ticked it is
    // disabled.
    EXPECT_FALSE(grid->transferButtonItem()->isEnabled());

    const auto& tiles = grid->zkpAssets();
    // Indices 55 down to 6 inclusive are 50 tiles: exactly the limit, so no alert yet.
    for (int i = 55; i >= 6; --i)
        tiles[size_t(i)]->toggleSelection();
    EXPECT_EQ(grid->totalSelectedAssets(), 50);
    EXPECT_FALSE(AlertView::visibleAlert());
    tiles[0]->toggleSelection();
    EXPECT_EQ(grid->totalSelectedAssets(), 50) << "the 51st tick is taken back";
    EXPECT_FALSE(tiles[0]->selected());
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), localizedString("MaximumReached"));
    EXPECT_EQ(alert->message(), formatString(localizedString("MaximumReachedMsg"), 50));
    driver().tap(*alert->buttonViewAtIndex(0));
    driver().advance(1.0);

    // Unticking index 6 frees one place, so ticking index 1 keeps the total at 50 without an
    // alert.
    tiles[6]->toggleSelection();
    tiles[1]->toggleSelection();
    EXPECT_EQ(grid->totalSelectedAssets(), 50);
    EXPECT_TRUE(tiles[1]->selected());
    EXPECT_TRUE(grid->transferButtonItem()->isEnabled());

    testing::internal::CaptureStderr();
    // Captures stderr around the transfer, so the log can be checked for any picked file name.
    grid->transferButtonItem()->press();
    auto log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("IMG_0002"), std::string::npos) << "the log names no picked picture: " << log;
    EXPECT_EQ(log.find("selectedAssets"), std::string::npos) << "nor says what was picked: " << log;
    ASSERT_EQ(delegate->picked.size(), 1u);
    // Handed over in album order, not tick order: tile 1 (IMG_0002), then tiles 7 to 55 (IMG_0008
    // to IMG_0056, the last being the video). Tile 6 (IMG_0007) was unticked, and tiles 0 and 2 to
    // 5 were never ticked.
    std::vector<std::string> expected { "IMG_0002.JPG" };
    for (int i = 8; i <= 56; ++i)
        expected.push_back(formatString(i == 56 ? "IMG_%04d.MOV" : "IMG_%04d.JPG", i));
    EXPECT_EQ(namesOf(delegate->picked[0]), expected);
}

TEST_F(ZKPImagePickerTest, transferBeforeAnyTickHandsOverNothingAndGoingBackForgetsTheTicks)
{
    photo("Camera Roll", "a.jpg");
    video("Camera Roll", "b.mov");
    present();
    waitForAlbums();
    auto grid = openAlbum(0);
    ASSERT_TRUE(grid);
    // With nothing ticked, the transfer still reaches the delegate, once, with an empty list.
    grid->transferButtonItem()->press();
    ASSERT_EQ(delegate->picked.size(), 1u);
    EXPECT_TRUE(delegate->picked[0].empty());

    grid->zkpAssets()[1]->toggleSelection();
    // Going back to the album list and reopening it builds a new grid, so the tick made on index 1
    // is not carried over.
    picker->popViewControllerAnimated(false);
    driver().runPending();
    auto again = openAlbum(0);
    ASSERT_TRUE(again);
    EXPECT_NE(again, grid);
    EXPECT_EQ(again->totalSelectedAssets(), 0);
}

TEST_F(ZKPImagePickerTest, aClosedPickerIsNeverReachedByItsGrid)
{
    // 40 photos give the grid enough work that it is still preparing when the picker is closed.
    for (int i = 0; i < 40; ++i)
        photo("Camera Roll", formatString("IMG_%04d.JPG", i));
    present();
    waitForAlbums();
    auto cell = albums->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
    ASSERT_TRUE(cell);
    driver().tap(*cell);
    // Only a weak reference is kept, so the test itself never keeps the grid alive.
    std::weak_ptr<ViewController> grid = picker->topViewController();
    ASSERT_TRUE(std::dynamic_pointer_cast<ZKPAssetTablePicker>(grid.lock()));

    presenter->dismissModalViewControllerAnimated(false);
    albums.reset();
    picker.reset();
    driver().advance(1.0);
    // Time passes for both the driver and the real run loop, so any background preparation ends;
    // after that nothing may still own the grid.
    RunLoop::runUntil([] { return false; }, 1.0);
    EXPECT_TRUE(grid.expired());
}

}
