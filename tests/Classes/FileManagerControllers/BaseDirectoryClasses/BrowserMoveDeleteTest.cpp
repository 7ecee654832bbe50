/*
 * Drives the folder browser in its select state to check moving and deleting items, the
 * folder-tree sheet that picks a move target, and the view-mode sheet. Each test builds folders
 * and files through the fixture, shows the browser with showSelecting, and taps tiles and toolbar
 * tools. It then advances the driver's clock so animations and deferred work finish before it
 * checks the disk, the listed names, the alerts and the selection. RecordingBrowser keeps every
 * progress text of a move, so sequences such as "1 of 2", "2 of 2" can be compared. TreeRecorder
 * stands in as the tree sheet's delegate and records each folder the sheet reports, including null
 * on cancel.
 */
#include "tests/Classes/FileManagerControllers/BaseDirectoryClasses/BrowserTestFixture.h"

#include "Classes/CustomUI/TreeButton.h"
#include "Classes/CustomUI/TreeCell.h"
#include "Classes/CustomUI/TreeListViewControl.h"
#include "Classes/CustomUI/TreeListViewControlDelegate.h"
#include "Classes/CustomUI/ViewModeViewControl.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/TextField.h"
#include "tests/support/ReadOnlyFolder.h"

namespace {

using Names = std::vector<std::string>;

// A browser that also records the move's progress texts.
class RecordingBrowser : public DirectoryManagerController {
public:
    using DirectoryManagerController::DirectoryManagerController;
    // Records the text and then passes both values on, so the base class's progress handling still
    // runs.
    void setProgress(float progress, const std::string& text) override
    {
        progressTexts.push_back(text);
        DirectoryManagerController::setProgress(progress, text);
    }
    // Holds the texts in the order they arrived; tests clear it between moves so each move's
    // sequence is compared on its own.
    std::vector<std::string> progressTexts;
};

class BrowserMoveDeleteTest : public BrowserTest {
protected:
    // The folder shown over the root in the small grid, in the select state.
    std::shared_ptr<RecordingBrowser> showSelecting(const std::shared_ptr<Directory>& folder)
    {
        // The small grid is set before the browser is made, so tapTile finds the folder's tiles in
        // smallThumbsControl.
        folder->setCurrentViewMode(ViewModeSmallThumbs);
        showRoot();
        auto browser = std::make_shared<RecordingBrowser>(folder);
        // Pushed without animation over the root that showRoot shows; each half-second advance
        // lets layout and the state change settle.
        navigation->pushViewController(browser, false);
        driver().advance(0.5);
        // The finger tool switches the browser to the state where a tile tap selects the item
        // instead of opening it.
        tapTool(*browser, "finger");
        driver().advance(0.5);
        return browser;
    }

    void tapTile(DirectoryManagerController& browser, const std::string& name)
    {
        // Taps only the first tile whose entity has the name; if no tile matches, the test fails
        // instead of doing nothing.
        for (const auto& tile : browser.smallThumbsControl()->thumbsArray()) {
            if (tile->entity()->name() == name) {
                driver().tap(*tile);
                return;
            }
        }
        FAIL() << "no tile " << name;
    }

    // The tree sheet's row of a folder.
    int treeRow(TreeListViewControl& sheet, const std::shared_ptr<Directory>& folder)
    {
        // Gives the index in the sheet's current folder list, or -1 if the folder is not listed;
        // for rows [Pictures, Trips, clips], clips gives 2.
        const auto& rows = sheet.folders();
        auto at = std::find(rows.begin(), rows.end(), folder);
        return at == rows.end() ? -1 : int(at - rows.begin());
    }

    bool waitForMove(DirectoryManagerController& browser)
    {
        // A finished move empties the current control's selection, so this polls for that with a
        // limit of 30; false means the wait ran out.
        return RunLoop::runUntil([&] { return browser.currentDMControl()->selectedItems().empty(); }, 30);
    }
};

TEST_F(BrowserMoveDeleteTest, movingTwoPicturesIntoPicturesCountsEachAndKeepsTheSelectState)
{
    auto trips = userFolder("Trips");
    fileIn(trips, "a.jpg");
    fileIn(trips, "b.jpg");
    fileIn(trips, "keep.txt");
    // Pictures is the fixed default folder for picture files; only pictures are selected, so the
    // move is allowed.
    auto pictures = FileManager::getDefaultDirectoryForFileType(FileTypePicture);
    auto browser = showSelecting(trips);
    tapTile(*browser, "a.jpg");
    tapTile(*browser, "b.jpg");
    tapTool(*browser, "move");
    driver().advance(1.0);
    EXPECT_EQ(browser->currentState(), DirectoryManagerStateMove);
    auto sheet = browser->treeListViewControl();
    // The tree sheet has to lie over the browser's own view before its rows can be tapped.
    ASSERT_EQ(sheet->view()->superview(), browser->view());
    saveSnapshotForViewing(driver(), "browser-folder-tree");
    tapRow(*sheet->myTableView(), treeRow(*sheet, pictures));
    driver().advance(1.0);
    ASSERT_TRUE(waitForMove(*browser));
    driver().advance(0.5);

    // Two selected items give exactly two progress texts, counted from 1.
    EXPECT_EQ(browser->progressTexts, (Names { "1 of 2", "2 of 2" }));
    EXPECT_EQ(namesOf(trips), (Names { "keep.txt" }));
    EXPECT_TRUE(lists(pictures, "a.jpg") && lists(pictures, "b.jpg"));
    EXPECT_TRUE(FileSystem::exists(FileSystem::join(pictures->path(), "a.jpg")));
    // Only keep.txt is still listed, and the browser stays in the move state with a Done button.
    EXPECT_EQ(browser->filteredItems().size(), 1u);
    EXPECT_EQ(browser->currentState(), DirectoryManagerStateMove);
    ASSERT_TRUE(browser->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(browser->navigationItem()->rightBarButtonItem()->systemItem(), BarButtonSystemItem::Done);
    EXPECT_TRUE(FileSystem::exists(preferencesIn(pictures->path())));
    EXPECT_TRUE(FileSystem::exists(preferencesIn(trips->path())));
    EXPECT_FALSE(AlertView::visibleAlert()) << "nothing failed";
}

TEST_F(BrowserMoveDeleteTest, theFolderTreeGivesALongNameTheRowsRoomAndCutsItAtAWholeCharacter)
{
    // Both folder names are too long for a tree row, so each row must shorten its name.
    const std::string longName = "Holiday pictures from the summer by the sea";
    // The escaped bytes give the whole-character cut a name that is not plain ASCII.
    const std::string nestedName = "Caf\xC3\xA9s and walks along the coast, day by day";
    auto holiday = userFolder(longName);
    auto nested = FileManager::createSubdirectoryForDirectory(holiday, nestedName);
    auto trips = userFolder("Trips");
    fileIn(trips, "a.jpg");
    auto browser = showSelecting(trips);
    tapTile(*browser, "a.jpg");
    tapTool(*browser, "move");
    driver().advance(1.0);
    auto sheet = browser->treeListViewControl();
    ASSERT_EQ(sheet->view()->superview(), browser->view());
    auto table = sheet->myTableView();
    // Scrolls the row into view and runs pending work before it asks for the cell, because the
    // table hands out cells only for visible rows.
    auto cellOf = [&](const std::shared_ptr<Directory>& folder) {
        const int row = treeRow(*sheet, folder);
        EXPECT_GE(row, 0) << folder->name();
        table->scrollToRowAtIndexPath(IndexPath::forRow(row, 0), TableViewScrollPosition::None, false);
        driver().runPending();
        return std::dynamic_pointer_cast<TreeCell>(table->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
    };
    auto holidayCell = cellOf(holiday);
    ASSERT_TRUE(holidayCell);
    // Expanding the long-named folder adds its nested folder as a row below it.
    driver().tap(*holidayCell->treeButton());
    driver().advance(0.5);

    for (const auto& folder : { holiday, nested }) {
        auto cell = cellOf(folder);
        ASSERT_TRUE(cell) << folder->name();
        const auto& name = *cell->txtName();
        EXPECT_EQ(name.text(), folder->name());
        // The label's right edge stops 8 points short of the content width, so the name takes all
        // the room the row gives it.
        EXPECT_DOUBLE_EQ(name.frame().right(), cell->contentView()->bounds().width() - 8)
            << folder->name() << ": the name reaches to the row's margin";
        // displayedText is what the label draws after shortening, while text keeps the full name.
        const QString shown = QString::fromStdString(name.displayedText());
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << folder->name() << " shows as " << shown.toStdString();
        // With the trailing marker removed, the shown text must still be a prefix of the full
        // name, so no character is split.
        EXPECT_TRUE(QString::fromStdString(folder->name()).startsWith(shown.chopped(1))) << shown.toStdString();
    }
    saveSnapshotForViewing(driver(), "browser-folder-tree-long-names");
    // Cancel closes the sheet before any move starts.
    sheet->cancelAction();
    driver().advance(1.0);
}

TEST_F(BrowserMoveDeleteTest, refusalsLeaveEverythingWhereItWas)
{
    auto trips = userFolder("Trips");
    // clips holds a video, and that is what blocks the move into Pictures.
    auto clips = FileManager::createSubdirectoryForDirectory(trips, "clips");
    fileIn(clips, "movie.mov");
    fileIn(trips, "a.jpg");
    auto pictures = FileManager::getDefaultDirectoryForFileType(FileTypePicture);
    auto browser = showSelecting(trips);

    // Nothing selected.
    tapTool(*browser, "move");
    // With nothing selected, the move tool shows an alert at once and opens no sheet.
    ASSERT_TRUE(AlertView::visibleAlert());
    EXPECT_EQ(AlertView::visibleAlert()->message(), localizedString("NoSelectedFilesMsg"));
    driver().pressAlertButton(0);
    driver().advance(0.5);

    // A folder holding a video cannot go into Pictures: nothing moves, not even the picture.
    tapTile(*browser, "a.jpg");
    tapTile(*browser, "clips");
    tapTool(*browser, "move");
    driver().advance(1.0);
    auto sheet = browser->treeListViewControl();
    const int clipsRow = treeRow(*sheet, clips);
    // Neither a folder being moved nor anything inside it is offered, so a folder cannot be moved
    // into itself.
    EXPECT_EQ(clipsRow, -1) << "the moved folder's subtree cannot be reached";
    // The whole selection is checked before anything moves, so the refused folder also keeps the
    // picture where it is.
    tapRow(*sheet->myTableView(), treeRow(*sheet, pictures));
    driver().advance(1.0);
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), localizedString("Error"));
    EXPECT_EQ(alert->message(), formatString(localizedString("ContentCannotBeMovedMsg"), localizedString("PicturesFolder")));
    EXPECT_EQ(namesOf(trips), (Names { "clips", "a.jpg" }));
    // After the refusal both items stay selected.
    EXPECT_EQ(browser->currentDMControl()->selectedItems().size(), 2u);
    driver().pressAlertButton(0);
    driver().advance(0.5);

    // Cancel closes the sheet and keeps the selection.
    tapTool(*browser, "move");
    driver().advance(1.0);
    // The same sheet object is reused each time the move tool is pressed.
    tapSheetBarButton(sheet->view(), BarButtonSystemItem::Cancel);
    driver().advance(1.0);
    EXPECT_FALSE(sheet->view()->superview());
    EXPECT_FALSE(AlertView::visibleAlert());
    EXPECT_EQ(browser->currentDMControl()->selectedItems().size(), 2u);
    EXPECT_EQ(namesOf(trips), (Names { "clips", "a.jpg" }));

    // The browsed folder and the moved folder cannot be chosen.
    tapTool(*browser, "move");
    driver().advance(1.0);
    // trips is the folder being browsed; tapping its row leaves the sheet open.
    tapRow(*sheet->myTableView(), treeRow(*sheet, trips));
    driver().advance(1.0);
    EXPECT_EQ(sheet->view()->superview(), browser->view()) << "the current row answers nothing";
    tapSheetBarButton(sheet->view(), BarButtonSystemItem::Cancel);
    driver().advance(1.0);

    // A fixed folder in the selection is refused at once.
    auto root = std::static_pointer_cast<DirectoryManagerController>(navigation->viewControllers().front());
    navigation->popToRootViewControllerAnimated(false);
    driver().advance(0.5);
    // Setting the root's view mode and refreshing its content gives its small grid tiles to tap.
    FileManager::getRootDirectory()->setCurrentViewMode(ViewModeSmallThumbs);
    root->updateContent();
    tapTool(*root, "finger");
    tapTile(*root, "Trips");
    // Adds the fixed Pictures folder straight to the selection list, next to Trips.
    root->currentDMControl()->selectedItems().push_back(pictures);
    tapTool(*root, "move");
    ASSERT_TRUE(AlertView::visibleAlert());
    EXPECT_EQ(AlertView::visibleAlert()->message(), localizedString("StaticDirCannotBeMovedMsg"));
    // The refusal comes before the tree sheet would be shown.
    EXPECT_FALSE(root->treeListViewControl()->view()->superview());
}

TEST_F(BrowserMoveDeleteTest, itemsAlreadyInTheTargetAreSkippedAndFailuresAreCounted)
{
    auto trips = userFolder("Trips");
    auto inner = FileManager::createSubdirectoryForDirectory(trips, "inner");
    fileIn(trips, "a.txt");
    // The entity is kept so its file can be removed from disk after it has been selected.
    auto vanished = fileIn(trips, "gone.txt");
    auto browser = showSelecting(trips);
    tapTile(*browser, "a.txt");
    tapTile(*browser, "gone.txt");
    // The file leaves the disk but stays in the browser's list and in the selection.
    FileSystem::removeItem(vanished->path());
    // Moving into the folder it shows: both items are already there.
    browser->treeList(*browser->treeListViewControl(), trips);
    // The direct treeList call starts the move without the sheet; the advance and the wait let it
    // finish.
    driver().advance(1.0);
    ASSERT_TRUE(waitForMove(*browser));
    // Items that are skipped still count toward the progress texts.
    EXPECT_EQ(browser->progressTexts, (Names { "1 of 2", "2 of 2" }));
    // gone.txt is still listed even though its file no longer exists.
    EXPECT_EQ(namesOf(trips), (Names { "inner", "a.txt", "gone.txt" }));
    EXPECT_FALSE(AlertView::visibleAlert());

    // A file gone from the disk cannot move: the alert says how many failed.
    browser->progressTexts.clear();
    tapTile(*browser, "a.txt");
    tapTile(*browser, "gone.txt");
    // inner is a real target: a.txt moves, and gone.txt fails because it is missing from disk.
    browser->treeList(*browser->treeListViewControl(), inner);
    driver().advance(1.0);
    ASSERT_TRUE(waitForMove(*browser));
    driver().advance(0.5);
    EXPECT_EQ(browser->progressTexts, (Names { "1 of 2", "2 of 2" }));
    EXPECT_TRUE(lists(inner, "a.txt"));
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    // The alert message is formatted with the number of failed items, 1 here.
    EXPECT_EQ(alert->message(), formatString(localizedString("MoveFailedMsg"), 1));
}

TEST_F(BrowserMoveDeleteTest, theThreeDeleteAlerts)
{
    auto trips = userFolder("Trips");
    auto inner = FileManager::createSubdirectoryForDirectory(trips, "inner");
    fileIn(inner, "deep.jpg");
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
        fileIn(trips, name);
    auto browser = showSelecting(trips);

    // The selection: "No" keeps it, "Yes" deletes it.
    tapTile(*browser, "a.jpg");
    // trips now holds inner and three pictures, four entries that the "No" answer must leave in
    // place.
    tapTile(*browser, "b.jpg");
    tapTool(*browser, "trash");
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    // Each delete path has its own alert tag; this one belongs to the selection.
    EXPECT_EQ(alert->tag(), DirectoryManagerController::kDeleteSelectionAlertTag);
    EXPECT_EQ(alert->message(), localizedString("DeleteSelectedItemsAlertMsg"));
    ASSERT_TRUE(driver().pressAlertButton(localizedString("No")));
    driver().advance(0.5);
    EXPECT_EQ(trips->subelements().size(), 4u);
    tapTool(*browser, "trash");
    ASSERT_TRUE(driver().pressAlertButton(localizedString("Yes")));
    driver().advance(0.5);
    EXPECT_EQ(namesOf(trips), (Names { "inner", "c.jpg" }));
    EXPECT_TRUE(browser->currentDMControl()->selectedItems().empty());
    EXPECT_EQ(browser->currentState(), DirectoryManagerStateEdit);

    // One item from its item menu.
    tapRightBarButton(*browser);
    driver().advance(0.5);
    // With inner listed first, the tile at index 1 is c.jpg; a tap held for 1.2 opens its item
    // menu.
    auto tile = browser->smallThumbsControl()->thumbsArray().at(1);
    driver().tap(*tile, 1.2);
    driver().advance(1.0);
    ASSERT_TRUE(driver().visibleActionSheet());
    ASSERT_TRUE(driver().pressActionSheetButton(localizedString("Delete")));
    driver().advance(1.0);
    alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), DirectoryManagerController::kDeleteItemAlertTag);
    // The browser keeps the alert it showed, and it is the same object reported as visible.
    EXPECT_EQ(browser->alertView(), alert);
    ASSERT_TRUE(driver().pressAlertButton(localizedString("Yes")));
    driver().advance(0.5);
    EXPECT_EQ(namesOf(trips), (Names { "inner" }));

    // Everything in a fixed folder: its files and its folders with their contents.
    auto pictures = FileManager::getDefaultDirectoryForFileType(FileTypePicture);
    // Pictures gets one file and one subfolder with a file in it, so DeleteAll has to empty nested
    // content.
    fileIn(pictures, "p.jpg");
    auto album = FileManager::createSubdirectoryForDirectory(pictures, "album");
    fileIn(album, "q.jpg");
    // Pops Trips so that Pictures can be opened from the root.
    navigation->popViewControllerAnimated(false);
    driver().advance(0.5);
    auto picturesBrowser = open(pictures);
    tapManageButton(*picturesBrowser);
    ASSERT_TRUE(driver().pressActionSheetButton(localizedString("DeleteAll")));
    driver().advance(1.0);
    alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), DirectoryManagerController::kDeleteAllAlertTag);
    EXPECT_EQ(alert->message(), localizedString("DeleteAlertMsg"));
    ASSERT_TRUE(driver().pressAlertButton(localizedString("Yes")));
    driver().advance(0.5);
    EXPECT_TRUE(pictures->subelements().empty());
    // The album folder is gone from disk, not just from the list.
    EXPECT_FALSE(FileSystem::exists(album->path()));
    EXPECT_TRUE(picturesBrowser->filteredItems().empty());
}

TEST_F(BrowserMoveDeleteTest, aDeleteThatFailsMidwayListsOnlyWhatIsLeftAndSaysWhat)
{
    auto trips = userFolder("Trips");
    fileIn(trips, "loose.jpg");
    auto album = FileManager::createSubdirectoryForDirectory(trips, "album");
    fileIn(album, "a.jpg");
    // Inside album the names sort as a.jpg, m, z.jpg, so locking m stops the removal between them.
    auto stuck = FileManager::createSubdirectoryForDirectory(album, "m");
    fileIn(stuck, "kept.jpg");
    fileIn(album, "z.jpg");
    // Makes stuck refuse changes; if the file system ignores that, the test is skipped because no
    // removal would fail.
    ReadOnlyFolder locked(stuck->path());
    if (!locked.refusesNewFiles())
        GTEST_SKIP() << "this file system lets every removal through";
    auto browser = showSelecting(trips);

    // Removal goes in name order: "a.jpg" goes, "m" refuses, "z.jpg" is never reached.
    tapTile(*browser, "loose.jpg");
    // loose.jpg comes first and is removed before album is reached.
    tapTile(*browser, "album");
    tapTool(*browser, "trash");
    ASSERT_TRUE(driver().pressAlertButton(localizedString("Yes")));
    driver().advance(0.5);
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert) << "the user is told";
    // The message names the selected item that could not be removed completely.
    EXPECT_EQ(alert->message(), formatString(localizedString("CouldNotDeleteMsg"), "album"));
    EXPECT_EQ(namesOf(trips), (Names { "album" }));
    EXPECT_EQ(namesOf(album), (Names { "m", "z.jpg" })) << "what left the disk left the list";
    EXPECT_EQ(namesOf(stuck), (Names { "kept.jpg" }));
    EXPECT_FALSE(FileSystem::exists(FileSystem::join(album->path(), "a.jpg")));
    // The selection is cleared even though the delete stopped partway.
    EXPECT_TRUE(browser->currentDMControl()->selectedItems().empty());
}

TEST_F(BrowserMoveDeleteTest, viewModeSheetSwitchesTheControlOnceItHasGone)
{
    auto trips = userFolder("Trips");
    fileIn(trips, "a.jpg");
    // The folder starts in large thumbs, so the sheet should highlight that row first.
    trips->setCurrentViewMode(ViewModeLargeThumbs);
    showRoot();
    auto browser = open(trips);
    tapTool(*browser, "eye");
    driver().advance(1.0);
    auto sheet = browser->viewModeViewControl();
    EXPECT_EQ(sheet->selected(), ViewModeLargeThumbs);
    // The row index equals the view-mode value, so this row is the list mode.
    tapRow(*sheet->myTableView(), ViewModeList);
    tapSheetBarButton(sheet->view(), BarButtonSystemItem::Cancel);
    driver().advance(1.0);
    EXPECT_EQ(trips->currentViewMode(), ViewModeLargeThumbs);
    EXPECT_EQ(browser->currentDMControl(), browser->largeThumbsControl());
    EXPECT_TRUE(FileSystem::exists(preferencesIn(trips->path()))) << "Cancel saves too";

    tapTool(*browser, "eye");
    driver().advance(1.0);
    // Reopening the sheet resets the highlight to the folder's mode and forgets the row picked
    // before Cancel.
    EXPECT_EQ(sheet->selected(), ViewModeLargeThumbs) << "the highlight follows the folder again";
    tapRow(*sheet->myTableView(), ViewModeSmallThumbs);
    tapSheetBarButton(sheet->view(), BarButtonSystemItem::Done);
    EXPECT_EQ(trips->currentViewMode(), ViewModeSmallThumbs);
    // Done sets the folder's mode at once, but the shown control changes only during the next
    // advance, after the sheet has gone.
    EXPECT_EQ(browser->currentDMControl(), browser->largeThumbsControl()) << "the control changes once the sheet is gone";
    driver().advance(1.0);
    EXPECT_EQ(browser->currentDMControl(), browser->smallThumbsControl());
}

class TreeRecorder : public TreeListViewControlDelegate {
public:
    // Records every folder the sheet reports, null included, in the order reported.
    void treeList(TreeListViewControl&, const std::shared_ptr<Directory>& folder) override { answers.push_back(folder); }
    std::vector<std::shared_ptr<Directory>> answers;
};

TEST_F(BrowserMoveDeleteTest, folderTreeExpandsAndCollapsesByLevel)
{
    auto a = userFolder("A");
    auto a1 = FileManager::createSubdirectoryForDirectory(a, "A1");
    auto a2 = FileManager::createSubdirectoryForDirectory(a, "A2");
    auto a1x = FileManager::createSubdirectoryForDirectory(a1, "A1x");
    auto b = userFolder("B");
    // A chain eleven folders deep: levels run 1 to 10, then 1 again.
    std::vector<std::shared_ptr<Directory>> chain { b };
    for (int i = 0; i < 11; ++i)
        chain.push_back(FileManager::createSubdirectoryForDirectory(chain.back(), "level" + std::to_string(i + 1)));

    showRoot();
    // The sheet is built on its own, outside any browser, so that the recorder is its only
    // delegate.
    auto sheet = std::make_shared<TreeListViewControl>();
    auto recorder = std::make_shared<TreeRecorder>();
    sheet->setDelegate(recorder);
    // A1 is the current folder and A2 is denied; tapping either row must report nothing.
    sheet->setCurrentDir(a1);
    sheet->setSelectedFolders({ a2 });
    sheet->view()->setFrame(QRectF(0, 0, 320, 460));
    window->addSubview(sheet->view());
    // updateFolders rebuilds the list with only the top-level folders, all collapsed.
    sheet->updateFolders();
    driver().runPending();

    auto rowNames = [&] {
        Names names;
        for (const auto& folder : sheet->folders())
            names.push_back(folder->name() + "@" + std::to_string(folder->level()));
        return names;
    };
    const Names top = rowNames();
    // A1 sits under A, which is collapsed, so the sheet reports kNotShown.
    EXPECT_EQ(sheet->getIndexForCurrentFolder(), TreeListViewControl::kNotShown) << "A1 is not shown yet";
    auto button = [&](const std::shared_ptr<Directory>& folder) {
        const int row = treeRow(*sheet, folder);
        sheet->myTableView()->scrollToRowAtIndexPath(IndexPath::forRow(row, 0), TableViewScrollPosition::None, false);
        driver().runPending();
        auto cell = std::dynamic_pointer_cast<TreeCell>(sheet->myTableView()->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
        // Gives null if the row has no TreeCell; the step loop asserts against that.
        return cell ? cell->treeButton() : nullptr;
    };
    struct Step {
        const char* label;
        std::shared_ptr<Directory> folder;
        Names expectedAfterA;
    };
    const Step steps[] = {
        { "expand A", a, { "A@0", "A1@1", "A2@1" } },
        { "expand A1", a1, { "A@0", "A1@1", "A1x@2", "A2@1" } },
        { "collapse A, with A1 open", a, { "A@0" } },
        { "expand A again: its children start collapsed", a, { "A@0", "A1@1", "A2@1" } },
    };
    for (const auto& step : steps) {
        auto tap = button(step.folder);
        ASSERT_TRUE(tap && !tap->isHidden()) << step.label;
        driver().tap(*tap);
        driver().advance(0.5);
        const Names rows = rowNames();
        auto at = std::find(rows.begin(), rows.end(), "A@0");
        ASSERT_NE(at, rows.end());
        EXPECT_EQ(Names(at, at + std::ptrdiff_t(step.expectedAfterA.size())), step.expectedAfterA) << step.label;
        // Rows outside A's block stay unchanged, so the count is the top count plus A's block
        // minus A's own row; expanding A adds 2 rows.
        EXPECT_EQ(rows.size(), top.size() + step.expectedAfterA.size() - 1) << step.label;
    }
    // The current row and the denied row answer nothing; the denied row has no button.
    EXPECT_EQ(sheet->getIndexForCurrentFolder(), size_t(treeRow(*sheet, a1)));
    EXPECT_TRUE(sheet->isDeniedWithIndex(size_t(treeRow(*sheet, a2))));
    EXPECT_TRUE(button(a2)->isHidden());
    // Tapping the current row and then the denied row must leave the recorder empty.
    tapRow(*sheet->myTableView(), treeRow(*sheet, a1));
    tapRow(*sheet->myTableView(), treeRow(*sheet, a2));
    EXPECT_TRUE(recorder->answers.empty());

    // Expands B and each chain folder down to chain[10], so chain[11] gets a row.
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        driver().tap(*button(chain[i]));
        driver().advance(0.5);
    }
    EXPECT_EQ(chain[10]->level(), 10);
    EXPECT_EQ(chain[11]->level(), 1);
    // An ordinary row reports its folder to the delegate exactly once.
    tapRow(*sheet->myTableView(), treeRow(*sheet, chain[11]));
    ASSERT_EQ(recorder->answers.size(), 1u);
    EXPECT_EQ(recorder->answers[0], chain[11]);

    // A new showing starts from the top level, collapsed, at level 0.
    sheet->updateFolders();
    EXPECT_EQ(rowNames(), top);
    // Cancel reports a null folder to the delegate.
    sheet->cancelAction();
    ASSERT_EQ(recorder->answers.size(), 2u);
    EXPECT_EQ(recorder->answers[1], nullptr);
    sheet->view()->removeFromSuperview();
}

} // namespace
