/*
 * Drives the vault browser as the application shows it, to check playback and import. Tapped
 * videos open a player and close back to the browser, a device turned during playback leaves the
 * grid laid out for the upright window, songs start and stop on taps, edits and deletes, and the
 * Audio folder imports songs from a music library. SetUp points runtime files, and resources when
 * the source variable is set, at test locations and reloads localized strings; TearDown clears the
 * navigation stack and these settings before the base fixture tears down. Every test starts with
 * showRoot and reaches folders and items by tapping list rows through tapItem, with top giving the
 * browser now on top.
 */
#include "tests/Classes/Common/FileImporting/ImportTestFixture.h"
#include "tests/support/MediaFixtures.h"

#include "Classes/Common/FileImporting/MediaLibraryImportHelper.h"
#include "Classes/CustomUI/DMListControl.h"
#include "Classes/CustomUI/DMThumbnailControl.h"
#include "Classes/CustomUI/SelectableThumbView.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/DirectoryManagerController.h"
#include "Classes/PLNXMovieViewController.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/MediaItemListController.h"
#include "platform/media/MediaPickerController.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/media/MusicLibrary.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ButtonPanel.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toolbar.h"
#include "tests/Classes/SnapshotForViewing.h"

namespace {

// The vault browser as the application shows it, with videos, songs and a music library, all
// reached through taps on the browser's own cells and buttons.
class BrowserPlaybackTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // Runtime files go under the test's home directory, separate from any other run.
        Paths::setRuntimeDirectory(FileSystem::join(home(), "run"));
        // Resources come from the source tree only when the variable is set; otherwise the default
        // location stays.
        if (const char* source = std::getenv("QUELVARIN_SOURCE_DIR"))
            Paths::setResourcesDirectory(std::string(source) + "/Resources");
        LocalizedStrings::reload();
        // Clears the main menu's first-start flag before any browser is shown.
        TouchSequenceHelper::setIsFirstStartMainMenu(false);
    }

    void TearDown() override
    {
        ButtonPanel::dismissAllWithoutReports();
        // Detaching the root and dropping navigation release the browsers before the music root
        // and the runtime directory are cleared.
        window->setRootViewController(nullptr);
        navigation.reset();
        MusicLibrary::setRootDirectory({});
        Paths::setRuntimeDirectory({});
        ImportTest::TearDown();
    }

    std::shared_ptr<DirectoryManagerController> showRoot()
    {
        auto root = std::make_shared<DirectoryManagerController>(FileManager::getRootDirectory());
        // A black bar and a visible toolbar match how the application shows the browser;
        // runPending lets the first layout happen.
        navigation = std::make_shared<NavigationController>(root);
        navigation->navigationBar()->setBarStyle(BarStyle::Black);
        navigation->setToolbarHidden(false);
        window->setRootViewController(navigation);
        driver().runPending();
        return root;
    }

    std::shared_ptr<DirectoryManagerController> top() const
    {
        return std::static_pointer_cast<DirectoryManagerController>(navigation->topViewController());
    }

    // Taps the row of the shown browser that holds the item named `name`.
    void tapItem(const std::string& name)
    {
        // The item's position in filteredItems is used as its row, which assumes the list
        // control's section 0 follows the same order.
        auto browser = top();
        const auto& rows = browser->filteredItems();
        auto at = std::find_if(rows.begin(), rows.end(), [&](const auto& item) { return item->name() == name; });
        ASSERT_NE(at, rows.end()) << name;
        auto cell = browser->listControl()->tblContent()->cellForRowAtIndexPath(IndexPath::forRow(int(at - rows.begin()), 0));
        ASSERT_TRUE(cell);
        driver().tap(*cell);
        // One second of driver time lets the navigation or playback started by the tap settle.
        driver().advance(1.0);
    }

    // A path in a vault folder that the first load of the vault will find.
    static std::string inVaultFolder(const std::string& relative)
    {
        std::string path = inVault(relative);
        // Creating the parent folder lets the media helpers write the file where the vault's first
        // load will list it.
        FileSystem::createDirectory(FileSystem::deletingLastPathComponent(path));
        return path;
    }

    std::shared_ptr<NavigationController> navigation;
};

TEST_F(BrowserPlaybackTest, aTappedVideoPlaysFullScreenAndClosesBackToTheBrowser)
{
    ASSERT_TRUE(makeTestVideo(inVaultFolder("Videos/clip.avi"), { "green" }, 1.0, 160, 120));
    ASSERT_TRUE(makeTestVideo(inVaultFolder("Videos/movie.MOV"), { "red" }, 0.5, 160, 120));
    showRoot();
    tapItem("Videos");
    auto videos = top();
    ASSERT_EQ(videos->currentDirectory()->name(), "Videos");

    tapItem("clip.avi");
    // clip.avi opens in the application's own player, presented over the Videos browser.
    auto player = std::dynamic_pointer_cast<PLNXMovieViewController>(videos->presentedViewController());
    ASSERT_TRUE(player) << "other formats play in the player screen";
    EXPECT_TRUE(QString::fromStdString(player->url()).endsWith("/Videos/clip.avi"));
    // Waits up to 20 for the player to report a time, so playback has really started before Done
    // is tapped.
    ASSERT_TRUE(RunLoop::runUntil([&] { return player->mediaPlayer()->time().hasValue(); }, 20));
    auto done = player->topView()->viewForItem(player->doneButtonItem().get());
    ASSERT_TRUE(done);
    driver().tap(*done);
    driver().advance(1.0);
    EXPECT_FALSE(videos->presentedViewController());
    EXPECT_EQ(top(), videos);
    EXPECT_FALSE(videos->filteredItems().empty());

    // The extension is upper case, which checks that the choice of player ignores case.
    tapItem("movie.MOV");
    auto platformPlayer = std::dynamic_pointer_cast<MoviePlayerViewController>(videos->presentedViewController());
    ASSERT_TRUE(platformPlayer) << "QuickTime movies play in the platform's movie player, whatever the case of their extension";
    EXPECT_EQ(platformPlayer->scalingMode(), MovieScalingMode::AspectFit);
    EXPECT_EQ(platformPlayer->movieSourceType(), MovieSourceType::File);
    driver().tap(*platformPlayer->controlBar()->viewForItem(platformPlayer->doneButtonItem().get()));
    driver().advance(1.0);
    EXPECT_FALSE(videos->presentedViewController());
}

TEST_F(BrowserPlaybackTest, aPlayerClosedWhileTheDeviceIsTurnedLeavesTheGridLaidOutForTheWindow)
{
    for (const char* name : { "a.avi", "b.mp4", "c.mov", "d.avi", "e.avi" })
        ASSERT_TRUE(makeTestVideo(inVaultFolder(std::string("Videos/") + name), { "green" }, 0.5, 160, 120));
    showRoot();
    auto videosFolder = FileManager::getDefaultDirectoryForFileType(FileTypeVideo);
    struct Case {
        const char* video;
        int viewMode;
        int inRow;
        int side;
    };
    // Small thumbs fit 4 tiles of side 73 in a row, 292 of 320 points; large thumbs fit 3 of side
    // 100, 300 points.
    const Case cases[] = {
        { "a.avi", ViewModeSmallThumbs, 4, 73 },
        { "b.mp4", ViewModeLargeThumbs, 3, 100 },
        { "c.mov", ViewModeSmallThumbs, 4, 73 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.video);
        // The mode is set before Videos is opened, so the browser builds that grid.
        videosFolder->setCurrentViewMode(c.viewMode);
        tapItem("Videos");
        auto videos = top();
        ASSERT_EQ(videos->currentDirectory(), videosFolder);
        auto grid = c.viewMode == ViewModeSmallThumbs ? videos->smallThumbsControl() : videos->largeThumbsControl();
        ASSERT_EQ(videos->currentDMControl(), grid);
        const auto& tiles = grid->thumbsArray();
        auto tile = std::find_if(tiles.begin(), tiles.end(), [&](const auto& t) { return t->entity()->name() == c.video; });
        ASSERT_NE(tile, tiles.end());
        driver().tap(**tile);
        driver().advance(1.0);
        auto player = videos->presentedViewController();
        ASSERT_TRUE(player);

        // Turning the device while the player is shown makes the screen 480 by 320.
        driver().turnDevice(DeviceOrientation::LandscapeLeft);
        ASSERT_EQ(Screen::bounds().size(), QSizeF(480, 320)) << "the player turns";
        std::shared_ptr<View> done;
        // The two player types keep their Done buttons in different bars.
        if (auto own = std::dynamic_pointer_cast<PLNXMovieViewController>(player))
            done = own->topView()->viewForItem(own->doneButtonItem().get());
        else if (auto platform = std::dynamic_pointer_cast<MoviePlayerViewController>(player))
            done = platform->controlBar()->viewForItem(platform->doneButtonItem().get());
        ASSERT_TRUE(done);
        driver().tap(*done);
        driver().advance(1.0);
        ASSERT_FALSE(videos->presentedViewController());
        ASSERT_EQ(Screen::bounds().size(), QSizeF(320, 480)) << "the browser stands upright";
        // Lets the browser lay out for the upright screen before anything is measured.
        driver().runPending();

        // Rows of the view mode's count, all of each tile inside the window, nothing to drag
        // sideways to.
        ASSERT_EQ(grid->thumbsArray().size(), 5u);
        EXPECT_EQ(grid->frame().width(), 320);
        EXPECT_LE(grid->scrollView()->contentSize().width(), 320);
        int firstRow = 0;
        for (const auto& shown : grid->thumbsArray()) {
            EXPECT_EQ(shown->frame().width(), c.side) << shown->entity()->name();
            EXPECT_LE(TestDriver::screenPoint(*shown, QPointF(shown->bounds().right(), 0)).x(), 320) << shown->entity()->name();
            // Counts the tiles that share the first tile's top edge, which is the size of the
            // first row: 4 of the 5 tiles for small thumbs, 3 for large.
            firstRow += shown->frame().top() == grid->thumbsArray().front()->frame().top();
        }
        EXPECT_EQ(firstRow, c.inRow);
        if (c.viewMode == ViewModeSmallThumbs)
            saveSnapshotForViewing(driver(), std::string("videos-grid-after-turned-player-") + c.video);
        // Pops back to the root so the next case opens Videos fresh with its new mode.
        navigation->popViewControllerAnimated(false);
        driver().advance(1.0);
    }
}

TEST_F(BrowserPlaybackTest, aTappedSongPlaysASecondTapStopsItAndDeletingItStopsItFirst)
{
    ASSERT_TRUE(makeTestSong(inVaultFolder("Audio/song.mp3"), 3.0));
    ASSERT_TRUE(makeTestSong(inVaultFolder("Audio/other.mp3"), 3.0));
    showRoot();
    tapItem("Audio");
    auto audio = top();

    tapItem("song.mp3");
    ASSERT_TRUE(audio->currentAudioFile());
    EXPECT_EQ(audio->currentAudioFile()->name(), "song.mp3");
    ASSERT_TRUE(audio->audioPlayer());
    // Waits up to 20 for the player's state to reach Playing.
    ASSERT_TRUE(RunLoop::runUntil([&] { return audio->audioPlayer()->mediaPlayer().state() == MediaPlayerState::Playing; }, 20));

    tapItem("song.mp3");
    EXPECT_FALSE(audio->currentAudioFile()) << "the second tap stops it";
    // The stop takes effect later, so the test waits for isPlaying to turn false.
    ASSERT_TRUE(RunLoop::runUntil([&] { return !audio->audioPlayer()->isPlaying(); }, 20));

    tapItem("other.mp3");
    EXPECT_EQ(audio->currentAudioFile()->name(), "other.mp3");
    ASSERT_TRUE(RunLoop::runUntil([&] { return audio->audioPlayer()->mediaPlayer().state() == MediaPlayerState::Playing; }, 20));
    EXPECT_TRUE(QString::fromStdString(audio->audioPlayer()->currentItemURL()).endsWith("/Audio/other.mp3"));

    // The finger button stops it too.
    audio->editAction();
    // The first editAction call stops the song; it is called again after this check, before
    // playback resumes.
    EXPECT_FALSE(audio->currentAudioFile());
    audio->editAction();

    tapItem("song.mp3");
    ASSERT_TRUE(RunLoop::runUntil([&] { return audio->audioPlayer()->mediaPlayer().state() == MediaPlayerState::Playing; }, 20));
    // Deleting the playing file through FileManager clears currentAudioFile, and playback then
    // reaches Stopped.
    EXPECT_TRUE(FileManager::deleteEntity(audio->currentAudioFile()));
    EXPECT_FALSE(audio->currentAudioFile()) << "the song stopped before it went";
    ASSERT_TRUE(RunLoop::runUntil([&] { return audio->audioPlayer()->mediaPlayer().state() == MediaPlayerState::Stopped; }, 20));
}

TEST_F(BrowserPlaybackTest, addFromMediaLibraryInTheAudioFolderImportsSongs)
{
    const std::string music = home() + "/Music";
    FileSystem::createDirectory(music);
    // The music library reads from this folder; TearDown clears it again.
    MusicLibrary::setRootDirectory(music);
    // The third argument is the song's title, which the picker lists and the import uses as the
    // new file's name.
    ASSERT_TRUE(makeTestSong(music + "/a.mp3", 0.3, "Intro"));
    ASSERT_TRUE(makeTestSong(music + "/b.m4a", 0.3, "Outro"));
    showRoot();
    tapItem("Audio");
    auto audio = top();

    for (const std::string title : { "Intro", "Outro" }) {
        // The manage menu is opened fresh on each pass, because the picker closes after every
        // import.
        auto manage = audio->navigationItem()->rightBarButtonItem()->customView();
        ASSERT_TRUE(manage);
        driver().tap(*manage);
        driver().advance(1.0);
        ASSERT_TRUE(driver().pressActionSheetButton(localizedString("AddFromMediaLibrary")));
        driver().advance(1.0);
        auto picker = std::dynamic_pointer_cast<MediaPickerController>(audio->presentedViewController());
        ASSERT_TRUE(picker);
        const auto& items = picker->items();
        // Songs are picked by title, not by file name.
        auto at = std::find_if(items.begin(), items.end(), [&](const MediaItem& item) { return item.title == title; });
        ASSERT_NE(at, items.end());
        auto cell = picker->listController()->tableView()->cellForRowAtIndexPath(IndexPath::forRow(int(at - items.begin()), 0));
        ASSERT_TRUE(cell);
        driver().tap(*cell);
        ASSERT_TRUE(overlay()) << "the import runs under the overlay";
        // The overlay goes away when the import finishes; the wait allows up to 30.
        ASSERT_TRUE(RunLoop::runUntil([&] { return !overlay(); }, 30));
        driver().advance(1.0);
        EXPECT_FALSE(audio->presentedViewController()) << "the picker closes";
    }
    // Imported files are named by title plus the source extension, so b.m4a titled Outro becomes
    // Outro.m4a.
    std::vector<std::string> shown;
    for (const auto& item : audio->filteredItems())
        shown.push_back(item->name());
    EXPECT_EQ(shown, (std::vector<std::string> { "Intro.mp3", "Outro.m4a" }));
    EXPECT_TRUE(FileSystem::exists(inVault("Audio/Intro.mp3")));
    EXPECT_TRUE(FileSystem::exists(inVault("Audio/Outro.m4a")));
    EXPECT_EQ(audio->listControl()->tblContent()->numberOfRowsInSection(0), 2);
}

}
