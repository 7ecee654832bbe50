/*
 * Drives the directory browser end to end through the shared fixture. Each test shows the root
 * browser, changes the stored view mode, the state or the navigation stack, and then checks the
 * bars, the control that is shown and the tip views. The fixture helpers userFolder and fileIn
 * build folders and files on disk, showRoot and open return browsers, and press taps a toolbar
 * tool by its position. driver() moves simulated time forward so that animations and delayed
 * actions finish before a check. Every test that changes a view mode calls updateContent before it
 * reads currentDMControl. The last test also writes screen images when an output folder is set in
 * the environment.
 */
#include "tests/Classes/FileManagerControllers/BaseDirectoryClasses/BrowserTestFixture.h"
#include "tests/Classes/TileGestures.h"

namespace {

using DirectoryManagerControllerTest = BrowserTest;

using Names = std::vector<std::string>;
// Tool names in the browse state, from left to right. tools() is compared with this list, so the
// order matters. press() takes a position in the shown tools, so 3 is finger and 4 is vault.
const Names kBrowseTools { "eye", "folder", "magnify", "finger", "vault" };
// These tools appear in the select state only over a grid. The list edits its rows in place and
// shows no tools there.
const Names kSelectTools { "email", "move", "trash" };

TEST_F(DirectoryManagerControllerTest, rootBarsFollowTheStateAndTheViewMode)
{
    auto root = showRoot();
    auto item = root->navigationItem();
    EXPECT_EQ(item->title(), root->title());
    ASSERT_TRUE(item->leftBarButtonItem());
    EXPECT_EQ(item->leftBarButtonItem()->title(), localizedString("Settings"));
    EXPECT_EQ(item->leftBarButtonItem()->style(), BarButtonItemStyle::Bordered);
    ASSERT_TRUE(item->rightBarButtonItem());
    ASSERT_TRUE(item->rightBarButtonItem()->customView()) << "the manage button";
    EXPECT_EQ(item->rightBarButtonItem()->customView()->frame().size(), QSizeF(45, 45));
    EXPECT_EQ(tools(*root), kBrowseTools);
    // Five tools with one flexible space between each pair give 5 + 4 = 9 toolbar items.
    EXPECT_EQ(root->toolbarItems().size(), 9u) << "flexible spaces between the five tools";

    // Pressing finger enters the edit state. The Settings button disappears and the right button
    // turns into Done.
    press(*root, 3); // finger
    EXPECT_EQ(root->currentState(), DirectoryManagerStateEdit);
    EXPECT_FALSE(item->leftBarButtonItem());
    EXPECT_EQ(item->rightBarButtonItem()->systemItem(), BarButtonSystemItem::Done);
    EXPECT_TRUE(tools(*root).empty()) << "the list edits its rows in place";
    EXPECT_EQ(root->currentDMControl()->mode(), DMControlModeEdit);
    EXPECT_TRUE(root->listControl()->tblContent()->isEditing());

    item->rightBarButtonItem()->press(); // Done
    EXPECT_EQ(root->currentState(), DirectoryManagerStateBrowse);
    ASSERT_TRUE(item->leftBarButtonItem());
    EXPECT_EQ(tools(*root), kBrowseTools);
    EXPECT_EQ(root->currentDMControl()->mode(), DMControlModeBrowse);

    // Over a grid the select state offers e-mail, move and trash.
    FileManager::getRootDirectory()->setCurrentViewMode(ViewModeSmallThumbs);
    // updateContent is called so the grid replaces the list before the select state is entered
    // again.
    root->updateContent();
    press(*root, 3);
    EXPECT_EQ(tools(*root), kSelectTools);
    // In the select tools, position 2 is trash. With nothing selected it only raises an alert and
    // the state stays at Edit.
    press(*root, 2); // trash with nothing selected
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), localizedString("NoSelectedFilesMsg"));
    EXPECT_EQ(root->currentState(), DirectoryManagerStateEdit);
}

TEST_F(DirectoryManagerControllerTest, viewModeChoosesTheControlAndAnUnknownCodeShowsTheList)
{
    auto folder = userFolder("Trips");
    fileIn(folder, "a.jpg");
    auto root = showRoot();
    struct Case {
        const char* name;
        int viewMode;
        std::shared_ptr<BaseDMControl> expected;
    };
    // The expected controls are fetched before the loop. The last two rows check that codes
    // outside the three known modes, 9 and -1, fall back to the list.
    for (const Case& c : { Case { "small", ViewModeSmallThumbs, root->smallThumbsControl() },
             Case { "large", ViewModeLargeThumbs, root->largeThumbsControl() }, Case { "list", ViewModeList, root->listControl() },
             Case { "out of range", 9, root->listControl() }, Case { "negative", -1, root->listControl() } }) {
        FileManager::getRootDirectory()->setCurrentViewMode(c.viewMode);
        root->updateContent();
        EXPECT_EQ(root->currentDMControl(), c.expected) << c.name;
        EXPECT_EQ(c.expected->superview(), root->view()) << c.name;
        EXPECT_EQ(c.expected->frame(), root->view()->bounds()) << c.name;
        // Counts the controls that have a superview. Exactly one is attached after each update, so
        // switching modes detaches the previous control.
        int shown = 0;
        for (const auto& control : { std::shared_ptr<View>(root->listControl()), std::shared_ptr<View>(root->smallThumbsControl()),
                 std::shared_ptr<View>(root->largeThumbsControl()) })
            shown += control->superviewPointer() ? 1 : 0;
        EXPECT_EQ(shown, 1) << c.name << ": one control at a time";
    }
    // Tiles per row are four in the small grid and three in the large one.
    EXPECT_EQ(root->numberOfItemsInRowInDMThumbnailControl(*root->smallThumbsControl()), 4);
    EXPECT_EQ(root->numberOfItemsInRowInDMThumbnailControl(*root->largeThumbsControl()), 3);
}

TEST_F(DirectoryManagerControllerTest, openingAFolderPushesABrowserAndBackShowsAllChildrenAgain)
{
    auto trips = userFolder("Trips");
    auto nested = FileManager::createSubdirectoryForDirectory(trips, "Day one");
    auto root = showRoot();
    const auto rows = root->filteredItems();
    // The row is found by the folder's position in filteredItems, which the list uses as its row
    // order.
    auto at = std::find(rows.begin(), rows.end(), std::static_pointer_cast<BaseEntity>(trips));
    ASSERT_NE(at, rows.end());
    const int row = int(at - rows.begin());
    auto cell = root->listControl()->tblContent()->cellForRowAtIndexPath(IndexPath::forRow(row, 0));
    ASSERT_TRUE(cell);
    driver().tap(*cell);
    // One second lets the push animation finish before the navigation stack is read.
    driver().advance(1.0);

    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto second = std::static_pointer_cast<DirectoryManagerController>(navigation->topViewController());
    EXPECT_EQ(second->currentDirectory(), trips);
    EXPECT_EQ(second->title(), "Trips");
    EXPECT_FALSE(second->navigationItem()->leftBarButtonItem()) << "only the root has Settings";
    // The pushed browser lists only the direct child of Trips.
    EXPECT_EQ(second->filteredItems(), (std::vector<std::shared_ptr<BaseEntity>> { nested }));

    navigation->popViewControllerAnimated(true);
    driver().advance(1.0);
    EXPECT_EQ(navigation->topViewController(), root);
    // After the pop, the root lists every root subelement again, in the order the directory stores
    // them.
    EXPECT_EQ(root->filteredItems(), FileManager::getRootDirectory()->subelements());
}

TEST_F(DirectoryManagerControllerTest, welcomeShowsOnceThenTheTipsSlideInOneAfterTheOther)
{
    // Marks this as a first start so that the root shows the welcome alert.
    TouchSequenceHelper::setIsFirstStartMainMenu(true);
    auto root = showRoot();
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), DirectoryManagerController::kWelcomeAlertTag);
    EXPECT_EQ(alert->title(), localizedString("WelcomTitle"));
    EXPECT_EQ(alert->message(), localizedString("FirstRunInstruction"));
    EXPECT_EQ(alert->buttonTitleAtIndex(0), localizedString("WelcomButton"));
    // The flag is already false while the alert is up. A browser shown later therefore does not
    // welcome again, as the end of this test checks.
    EXPECT_FALSE(TouchSequenceHelper::isFirstStartMainMenu()) << "cleared before the alert shows";

    driver().tap(*alert->buttonViewAtIndex(0));
    // Half a second after the button is tapped, the top tip is already in the view. One more
    // second ends its slide, centred 80 points left of the right edge and 27 points from the top.
    driver().advance(0.5);
    const double w = root->view()->frame().width();
    const double h = root->view()->frame().height();
    ASSERT_EQ(root->tipView()->superview(), root->view());
    driver().advance(1.0);
    EXPECT_EQ(root->tipView()->center(), QPointF(w - 80, 27));

    driver().tap(*root->tipView());
    driver().advance(1.0);
    EXPECT_FALSE(root->tipView()->superview());
    ASSERT_EQ(root->bottomTipView()->superview(), root->view());
    // The bottom tip is 225 by 42 and sits in the lower right corner. On a 320-wide view its left
    // edge is at 320 - 225 = 95.
    EXPECT_EQ(root->bottomTipView()->frame(), QRectF(w - 225, h - 42, 225, 42));
    for (const auto& part : root->bottomTipView()->subviews())
        EXPECT_EQ(part->frame(), QRectF(0, 0, 225, 42)) << "the parts fill the tip once it has a size";

    driver().tap(*root->bottomTipView());
    EXPECT_FALSE(root->bottomTipView()->superview());

    // Only the first browser ever shown welcomes.
    open(userFolder("Trips"));
    EXPECT_FALSE(AlertView::visibleAlert());
}

TEST_F(DirectoryManagerControllerTest, openingAnItemLeavesTheBottomTipSlidingIn)
{
    auto root = showRoot();
    fileIn(FileManager::getRootDirectory(), "notes.txt");
    // sortItems is called so filteredItems includes the new file, and the test then opens
    // whichever item comes last.
    root->sortItems();
    root->itemWasSelected(root->filteredItems().back());
    driver().advance(1.0);
    EXPECT_EQ(root->bottomTipView()->superview(), root->view());
    // Opening an item leaves the bottom tip in place, with its top left corner at the same lower
    // right position.
    EXPECT_EQ(root->bottomTipView()->frame().topLeft(), QPointF(320 - 225, root->view()->frame().height() - 42));
    // Coming back from the item shows the content again, under the tip.
    root->viewWillAppear(false);
    EXPECT_EQ(root->view()->subviews().front(), root->currentDMControl());
    EXPECT_EQ(root->view()->subviews().back(), root->bottomTipView());
}

TEST_F(DirectoryManagerControllerTest, tileExchangeReordersTheFolderAndSavesItWithoutRebuildingUnderTheFinger)
{
    auto trips = userFolder("Trips");
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg" })
        fileIn(trips, name);
    trips->setCurrentViewMode(ViewModeSmallThumbs);
    showRoot();
    auto browser = open(trips);
    ASSERT_EQ(browser->currentDMControl(), browser->smallThumbsControl());
    browser->editAction();
    auto grid = browser->smallThumbsControl();

    // The fourth tile, d.jpg, is dragged 74 points to the right, which is far enough for it to
    // trade places with e.jpg.
    const auto dragged = grid->thumbsArray()[3];
    const QPointF start = TestDriver::screenPoint(*dragged);
    driver().touchDown(start);
    // Waiting for the scroll view's content touch delay lets the touch reach the tile instead of
    // starting a scroll.
    driver().advance(ScrollView::contentTouchDelay);
    driver().touchMove(start + QPointF(74, 0));
    // The exchange takes effect during the move, before touch up. The folder order, the manual
    // sort order and the preferences file are all updated at that point.
    EXPECT_EQ(namesOf(trips), (Names { "a.jpg", "b.jpg", "c.jpg", "e.jpg", "d.jpg" }));
    EXPECT_EQ(trips->sortOrder(), SortOrderManual);
    EXPECT_TRUE(FileSystem::exists(preferencesIn(trips->path())));
    // While the finger is down, the same tile object sits at index 4. Only after touch up is the
    // grid rebuilt with a new tile for d.jpg, and the selection is empty.
    EXPECT_EQ(grid->thumbsArray()[4], dragged) << "the dragged tile survives the browser's reload";
    driver().touchUp(start + QPointF(74, 0));
    EXPECT_NE(grid->thumbsArray()[4], dragged);
    EXPECT_EQ(grid->thumbsArray()[4]->entity()->name(), "d.jpg");
    EXPECT_TRUE(grid->selectedItems().empty());
}

TEST_F(DirectoryManagerControllerTest, aFlickOrDragFromATileScrollsTheGridAndOnlyATapOpensTheItem)
{
    // More rows than either grid shows, so both scroll.
    auto trips = userFolder("Trips");
    for (int i = 0; i < 2; ++i)
        fileIn(trips, "photo" + std::to_string(i) + ".jpg");
    // With 42 items in manual order, the small grid has 11 rows (4 per row) and the large grid has
    // 14 rows (3 per row). Both are taller than the screen.
    for (int i = 0; i < 40; ++i)
        FileManager::createSubdirectoryForDirectory(trips, "Stop " + std::to_string(100 + i));
    trips->setSortOrder(SortOrderManual);
    showRoot();
    auto browser = open(trips);

    for (int viewMode : { ViewModeSmallThumbs, ViewModeLargeThumbs }) {
        SCOPED_TRACE(viewMode == ViewModeSmallThumbs ? "small grid" : "large grid");
        trips->setCurrentViewMode(viewMode);
        browser->updateContent();
        driver().runPending();
        auto grid = std::static_pointer_cast<DMThumbnailControl>(browser->currentDMControl());
        ASSERT_EQ(grid, viewMode == ViewModeSmallThumbs ? browser->smallThumbsControl() : browser->largeThumbsControl());
        auto scroll = grid->scrollView();
        // At least 200 points of scroll range, so a gesture that starts at the chosen offset has
        // room to move the content.
        ASSERT_GT(scroll->maximumContentOffset().y(), 200);
        // A picture opens the photo viewer, a folder its own browser.
        for (bool picture : { true, false }) {
            for (const auto& gesture : tileGestures()) {
                SCOPED_TRACE(std::string(picture ? "picture, " : "folder, ") + gesture.name);
                const auto& tiles = grid->thumbsArray();
                // Picks the first tile whose entity is not a folder when picture is true, or the
                // first folder tile when it is false.
                auto tile = *std::find_if(tiles.begin(), tiles.end(), [&](const auto& shown) {
                    return bool(std::dynamic_pointer_cast<Directory>(shown->entity())) != picture;
                });
                // The tile in view, with room below for the content to scroll.
                const double start = std::clamp(tile->frame().top() - 100, 0.0, scroll->maximumContentOffset().y() - 200);
                scroll->setContentOffset(QPointF(0, start));
                driver().runPending();
                performTileGesture(driver(), gesture, TestDriver::screenPoint(*tile));
                // Only one combination saves an image for viewing: the first gesture in the small
                // grid, started from a folder tile.
                if (&gesture == &tileGestures().front() && viewMode == ViewModeSmallThumbs && !picture)
                    saveSnapshotForViewing(driver(), "vault-grid-flicked-from-a-folder");
                // Each entry in tileGestures states whether it should scroll the grid and whether
                // it should open the item.
                EXPECT_EQ(scroll->contentOffset().y() > start, gesture.scrolls) << "offset " << scroll->contentOffset().y() << " from " << start;
                driver().advance(3.0);
                const auto top = navigation->topViewController();
                EXPECT_EQ(top != browser, gesture.opens);
                if (top != browser) {
                    // The photo viewer names its place among the two pictures, here 1 of 2. A
                    // folder's browser takes the folder's name as its title.
                    EXPECT_EQ(top->title(), picture ? "1 of 2" : tile->entity()->name());
                    navigation->popViewControllerAnimated(false);
                    driver().advance(1.0);
                }
            }
        }
    }
}

TEST_F(DirectoryManagerControllerTest, gridSelectionSkipsFixedFoldersAndTheVaultButtonExplainsTheMissingHelper)
{
    FileManager::getRootDirectory()->setCurrentViewMode(ViewModeLargeThumbs);
    auto mine = userFolder("Mine");
    auto root = showRoot();
    // The fixed folder for a file type cannot be selected, while a user folder can.
    EXPECT_FALSE(root->canSelectItem(FileManager::getDefaultDirectoryForFileType(FileTypePicture)));
    EXPECT_TRUE(root->canSelectItem(mine));

    // Pressing the vault tool raises an error alert when its helper is not working.
    press(*root, 4); // vault
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Mobile Substrate Error");
    EXPECT_EQ(alert->message(), "Quelvarin addon isn't working. Try to reinstall Quelvarin. Be sure the mobile substrate is installed.");
}

TEST_F(DirectoryManagerControllerTest, newTextFileNameIsCreatedWhenTheBrowserShowsAgain)
{
    auto root = showRoot();
    auto text = open(FileManager::getDefaultDirectoryForFileType(FileTypeText));
    // The name is taken first, and the file appears only after the following appear cycle.
    text->didReceiveFileName("notes");
    text->viewWillAppear(false);
    text->viewDidAppear(false);
    EXPECT_TRUE(lists(text->currentDirectory(), "notes.txt"));
    EXPECT_TRUE(FileSystem::exists(FileSystem::join(text->currentDirectory()->path(), "notes.txt")));
    EXPECT_EQ(text->filteredItems().size(), 1u);
}

TEST_F(DirectoryManagerControllerTest, importShowsTheFolderInItsStoredOrder)
{
    auto root = showRoot();
    fileIn(FileManager::getRootDirectory(), "imported.jpg");
    // After the import, the root lists its children in the order it stores them, and a preferences
    // file exists under vault().
    root->importDidFinished();
    EXPECT_EQ(root->filteredItems(), FileManager::getRootDirectory()->subelements());
    EXPECT_TRUE(FileSystem::exists(preferencesIn(vault())));
}

// Renders the root and a subfolder in every view mode, and a grid while selecting, into
// QUELVARIN_SNAPSHOT_DIR for looking at them; without it the test only checks that each
// screen draws.
TEST_F(DirectoryManagerControllerTest, snapshotsOfEveryViewMode)
{
    auto trips = userFolder("Trips");
    // A 400 by 300 image, blue down to row 180 and sand-coloured below that. It is saved as the
    // JPEG so that its thumbnail has real content.
    QImage beach(400, 300, QImage::Format_RGB32);
    beach.fill(QColor(70, 150, 210));
    for (int y = 180; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            beach.setPixelColor(x, y, QColor(230, 200, 130));
    auto picture = fileIn(trips, "beach.jpg");
    ASSERT_TRUE(beach.save(QString::fromStdString(picture->path()), "JPEG"));
    FileManager::createThumbnailsForFile(picture);
    auto clip = fileIn(trips, "clip.mov");
    // Sets a duration so the clip tile has a length to show.
    clip->setDuration(125);
    for (const char* name : { "notes.txt", "report.pdf", "song.mp3" })
        fileIn(trips, name);
    FileManager::createSubdirectoryForDirectory(trips, "Day one");
    auto root = showRoot();
    const char* outputFolder = std::getenv("QUELVARIN_SNAPSHOT_DIR");
    auto snapshot = [&](const std::string& name) {
        driver().advance(0.5);
        const QImage image = Renderer::snapshotScreen();
        EXPECT_FALSE(image.isNull()) << name;
        // Without the environment variable, each image is only checked to be non-null.
        if (outputFolder)
            image.save(QString::fromStdString(std::string(outputFolder) + "/" + name + ".png"));
    };
    for (const auto& [label, folder] : { std::pair { "root", FileManager::getRootDirectory() }, std::pair { "subfolder", trips } }) {
        // The root browser is reused, and the subfolder gets a browser pushed onto the stack.
        auto browser = folder == FileManager::getRootDirectory() ? root : open(folder);
        for (int mode : { ViewModeList, ViewModeSmallThumbs, ViewModeLargeThumbs }) {
            folder->setCurrentViewMode(mode);
            browser->updateContent();
            browser->sortItems();
            // Each image is named by its label and the numeric mode code.
            snapshot(std::string(label) + "-" + std::to_string(mode));
        }
        // Selecting in the large grid: the select tools, and one ticked tile.
        browser->editAction();
        // Ticks the first tile in Trips or the fifth tile at the root. The second editAction
        // leaves the select state before the next folder is shown.
        driver().tap(*browser->largeThumbsControl()->thumbsArray().at(folder == trips ? 0 : 4));
        snapshot(std::string(label) + "-select");
        browser->editAction();
    }
}

} // namespace
