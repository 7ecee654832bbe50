/*
 * Tests of how the vault browser orders and filters what it shows: the sort sheet's answers to its
 * delegate, choosing and toggling orders from the folder tool, dragging list rows, which rows can
 * be edited, refused grid moves during a search, and searches by typed text. Each test builds
 * folders in the fixture's vault, shows the root browser and opens a folder with open(). It then
 * drives real taps, drags and keys through the TestDriver, advancing its clock so that pushes and
 * sheet animations finish. Only then does it check the browser's filteredItems, the folder's
 * sortOrder and whether the folder's preferences file exists.
 */
#include "tests/Classes/FileManagerControllers/BaseDirectoryClasses/BrowserTestFixture.h"

#include "Classes/CustomUI/CustomSearchBar.h"
#include "Classes/CustomUI/SortButton.h"
#include "Classes/CustomUI/SortCell.h"
#include "Classes/CustomUI/SortOrderViewControl.h"
#include "Classes/CustomUI/SortOrderViewControlDelegate.h"
#include "platform/ui/SearchBar.h"
#include "tests/platform/ui/HostKeyboard.h"

namespace {

using Names = std::vector<std::string>;
using BrowserSortingTest = BrowserTest;

// Gives the names in the order the browser lists them, taken from filteredItems, which holds the
// search matches rather than the folder's children while a search is shown.
Names shownNames(const DirectoryManagerController& browser)
{
    Names names;
    for (const auto& item : browser.filteredItems())
        names.push_back(item->name());
    return names;
}

// Keeps every answer in arrival order, so a test reads the latest one with back(); an empty
// optional is what cancelAction delivers.
class RecordingSortDelegate : public SortOrderViewControlDelegate {
public:
    void sortOrderFinish(SortOrderViewControl&, std::optional<int> code) override { answers.push_back(code); }
    std::vector<std::optional<int>> answers;
};

TEST_F(BrowserSortingTest, sortSheetAnswersTheCodeOfItsRowAndDirection)
{
    auto sheet = std::make_shared<SortOrderViewControl>();
    auto delegate = std::make_shared<RecordingSortDelegate>();
    sheet->setDelegate(delegate);
    // Each code from 0 to 6 set as the current order must come back unchanged from doneAction, so
    // every row and direction maps back to the code that selected it.
    for (int code = 0; code <= 6; ++code) {
        sheet->setCurrentDirOrder(code);
        sheet->doneAction();
        EXPECT_EQ(delegate->answers.back(), code) << "code " << code;
    }
    sheet->cancelAction();
    EXPECT_EQ(delegate->answers.back(), std::nullopt);
    // An unknown code changes nothing: the Manual row stays selected.
    sheet->setCurrentDirOrder(9);
    EXPECT_EQ(sheet->selected(), SortOrderViewControl::RowManual);

    // The sheet keeps its delegate and its directions across a memory warning.
    sheet->setCurrentDirOrder(SortOrderFileTypeDescending);
    // Calling view() loads the view first, so the warning has a loaded table to drop; doneAction
    // must still answer the order set before the warning.
    sheet->view();
    sheet->didReceiveMemoryWarning();
    EXPECT_FALSE(sheet->myTableView());
    sheet->doneAction();
    EXPECT_EQ(delegate->answers.back(), SortOrderFileTypeDescending);
}

TEST_F(BrowserSortingTest, sortSheetSortsTheFolderManualChoiceStartsReorderingAndCancelChangesNothing)
{
    auto trips = userFolder("Trips");
    for (const char* name : { "IMG_2.jpg", "IMG_10.jpg", "IMG_1.jpg" })
        fileIn(trips, name);
    FileManager::createSubdirectoryForDirectory(trips, "zoo");
    showRoot();
    auto browser = open(trips);

    // Opens the sheet through the folder tool and checks that, while it is up, it sits in the
    // browser's view at a fixed frame, the toolbar is hidden and the navigation bar takes no
    // touches.
    auto openSheet = [&] {
        tapTool(*browser, "folder");
        driver().advance(1.0);
        auto sheet = browser->sortOrderViewControl();
        EXPECT_EQ(sheet->view()->superview(), browser->view());
        EXPECT_EQ(sheet->view()->frame(), QRectF(0, 186, 320, 460));
        EXPECT_TRUE(navigation->isToolbarHidden());
        EXPECT_FALSE(navigation->navigationBar()->isUserInteractionEnabled());
        return sheet;
    };
    auto sheet = openSheet();
    // The table is taken once and used again after later openings, so the test relies on each
    // opening showing this same table.
    auto table = sheet->myTableView();
    tapRow(*table, SortOrderViewControl::RowAlphabetical);
    auto row = std::dynamic_pointer_cast<SortCell>(table->cellForRowAtIndexPath(IndexPath::forRow(SortOrderViewControl::RowAlphabetical, 0)));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->sortButton()->isHidden());
    EXPECT_TRUE(row->sortButton()->isAscending());
    saveSnapshotForViewing(driver(), "browser-sort-sheet");
    tapSheetBarButton(sheet->view(), BarButtonSystemItem::Done);
    driver().advance(1.0);
    EXPECT_FALSE(sheet->view()->superview());
    EXPECT_FALSE(browser->backgroundScreen());
    EXPECT_FALSE(navigation->isToolbarHidden());
    EXPECT_EQ(trips->sortOrder(), SortOrderAlphabeticalAscending);
    // Folders come before files, and the numbers in names compare by value: IMG_1, IMG_2, IMG_10,
    // where plain character order would put IMG_10 before IMG_2.
    EXPECT_EQ(shownNames(*browser), (Names { "zoo", "IMG_1.jpg", "IMG_2.jpg", "IMG_10.jpg" }));
    ASSERT_TRUE(FileSystem::exists(preferencesIn(trips->path())));

    // The toggle turns the direction.
    openSheet();
    row = std::dynamic_pointer_cast<SortCell>(table->cellForRowAtIndexPath(IndexPath::forRow(SortOrderViewControl::RowAlphabetical, 0)));
    driver().tap(*row->sortButton());
    EXPECT_FALSE(row->sortButton()->isAscending());
    tapSheetBarButton(sheet->view(), BarButtonSystemItem::Done);
    driver().advance(1.0);
    EXPECT_EQ(trips->sortOrder(), SortOrderAlphabeticalDescending);
    // Descending reverses only the files: zoo still leads, then IMG_10, IMG_2, IMG_1.
    EXPECT_EQ(shownNames(*browser), (Names { "zoo", "IMG_10.jpg", "IMG_2.jpg", "IMG_1.jpg" }));

    // Cancel, and choosing the current order again, save nothing.
    FileSystem::removeItem(preferencesIn(trips->path()));
    openSheet();
    tapRow(*table, SortOrderViewControl::RowDate);
    tapSheetBarButton(sheet->view(), BarButtonSystemItem::Cancel);
    driver().advance(1.0);
    openSheet();
    tapSheetBarButton(sheet->view(), BarButtonSystemItem::Done);
    driver().advance(1.0);
    EXPECT_EQ(trips->sortOrder(), SortOrderAlphabeticalDescending);
    EXPECT_FALSE(FileSystem::exists(preferencesIn(trips->path())));

    // Manual: the list, in the select state, saved.
    trips->setCurrentViewMode(ViewModeSmallThumbs);
    browser->updateContent();
    openSheet();
    tapRow(*table, SortOrderViewControl::RowManual);
    tapSheetBarButton(sheet->view(), BarButtonSystemItem::Done);
    driver().advance(1.0);
    EXPECT_EQ(trips->sortOrder(), SortOrderManual);
    EXPECT_EQ(trips->currentViewMode(), ViewModeList);
    EXPECT_EQ(browser->currentDMControl(), browser->listControl());
    EXPECT_EQ(browser->currentState(), DirectoryManagerStateEdit);
    EXPECT_TRUE(browser->listControl()->tblContent()->isEditing());
    EXPECT_TRUE(FileSystem::exists(preferencesIn(trips->path())));
}

TEST_F(BrowserSortingTest, draggingAListRowExchangesTwoItemsAndTheOrderIsSaved)
{
    auto trips = userFolder("Trips");
    for (const char* name : { "a.txt", "b.txt", "c.txt", "d.txt" })
        fileIn(trips, name);
    showRoot();
    auto browser = open(trips);
    tapTool(*browser, "finger");
    driver().advance(0.5);
    auto table = browser->listControl()->tblContent();
    auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
    ASSERT_TRUE(cell && cell->reorderControl());
    const QPointF grab = TestDriver::screenPoint(*cell->reorderControl());
    // The drag starts on row 0's reorder control and moves down two row heights in 10 steps. a.txt
    // and c.txt trade places while b.txt stays put: an exchange, not an insert.
    driver().drag(grab, grab + QPointF(0, 2 * table->rectForRowAtIndexPath(IndexPath::forRow(0, 0)).height()), 10, 0.5);
    driver().advance(1.0);
    EXPECT_EQ(namesOf(trips), (Names { "c.txt", "b.txt", "a.txt", "d.txt" }));
    EXPECT_EQ(trips->sortOrder(), SortOrderManual);

    // The order survives a new start of the vault.
    ButtonPanel::dismissAllWithoutReports();
    window->setRootViewController(nullptr);
    navigation.reset();
    FileManager::remove();
    auto reloaded = FileManager::getSubdirectoryForDirectory(FileManager::getRootDirectory(), "Trips");
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(namesOf(reloaded), (Names { "c.txt", "b.txt", "a.txt", "d.txt" }));
}

TEST_F(BrowserSortingTest, fixedFoldersOfAFreshVaultShowNoEditingControlsInTheList)
{
    auto mine = userFolder("Mine");
    auto root = showRoot();
    tapTool(*root, "finger");
    driver().advance(0.5);
    auto table = root->listControl()->tblContent();
    const auto& shown = root->filteredItems();
    for (size_t row = 0; row < shown.size(); ++row) {
        // Each row is scrolled to and laid out before its cell is read, so rows below the first
        // screen are checked too.
        table->scrollToRowAtIndexPath(IndexPath::forRow(int(row), 0), TableViewScrollPosition::None, false);
        driver().runPending();
        auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(int(row), 0));
        ASSERT_TRUE(cell);
        auto folder = std::dynamic_pointer_cast<Directory>(shown[row]);
        // Only directories that isDirectoryStatic marks lose both controls; files and a user
        // folder such as Mine must show a reorder control and an editing control.
        const bool fixed = folder && FileManager::isDirectoryStatic(folder);
        EXPECT_EQ(bool(cell->reorderControl()), !fixed) << shown[row]->name();
        EXPECT_EQ(bool(cell->editingControl()), !fixed) << shown[row]->name();
    }
}

// A tile swap the folder cannot take (a search result shows deeper items) is undone.
TEST_F(BrowserSortingTest, refusedGridExchangeShowsTheItemsAsTheyAre)
{
    auto trips = userFolder("Trips");
    auto day = FileManager::createSubdirectoryForDirectory(trips, "day");
    fileIn(day, "deep.jpg");
    fileIn(trips, "top.jpg");
    trips->setCurrentViewMode(ViewModeSmallThumbs);
    showRoot();
    auto browser = open(trips);
    browser->searchButtonClickedWithText("d");
    // The search for "d" lists deep.jpg, which sits inside day, ahead of day itself; top.jpg does
    // not match.
    ASSERT_EQ(shownNames(*browser), (Names { "deep.jpg", "day" }));
    const auto before = trips->subelements();
    // Index 0 holds deep.jpg, which lives in day and not in Trips, so the move is refused: the
    // children, the list and the first tile stay as they were.
    browser->moveItemAtIndex(0, 1);
    EXPECT_EQ(trips->subelements(), before);
    EXPECT_EQ(shownNames(*browser), (Names { "deep.jpg", "day" }));
    EXPECT_EQ(browser->smallThumbsControl()->thumbsArray().at(0)->entity()->name(), "deep.jpg");
}

TEST_F(BrowserSortingTest, searchFindsNamesInTheSubtreeContentsBeforeTheirFolder)
{
    auto trips = userFolder("Trips");
    auto photos = FileManager::createSubdirectoryForDirectory(trips, "photos");
    auto deeper = FileManager::createSubdirectoryForDirectory(FileManager::createSubdirectoryForDirectory(trips, "2024"), "day");
    fileIn(deeper, "Photo.jpg");
    fileIn(photos, "phone.txt");
    fileIn(trips, "map.png");
    showRoot();
    auto browser = open(trips);

    tapTool(*browser, "magnify");
    driver().advance(0.5);
    auto bar = browser->searchBar();
    ASSERT_EQ(bar->superview(), browser->view());
    // While typing, the bar covers the whole view and the content starts 44 points down.
    EXPECT_EQ(bar->frame(), browser->view()->bounds()) << "typing: the bar covers the content";
    EXPECT_EQ(browser->currentDMControl()->frame().top(), 44);
    EXPECT_TRUE(bar->searchBar()->searchField()->isFirstResponder());

    driver().typeText("PH");
    driver().pressReturn();
    driver().runPending();
    // Matching ignores case, so "PH" finds phone.txt, photos and Photo.jpg at different depths,
    // but not map.png, 2024 or day.
    EXPECT_EQ(shownNames(*browser), (Names { "phone.txt", "photos", "Photo.jpg" }));
    EXPECT_EQ(bar->frame().height(), 44) << "the results below the bar take taps";
    saveSnapshotForViewing(driver(), "browser-search-results");

    // Searching for nothing finds nothing.
    driver().tap(*bar->searchBar()->searchField());
    EXPECT_EQ(bar->frame(), browser->view()->bounds());
    // Two deletes remove the two typed letters, so Return searches for empty text.
    for (int i = 0; i < 2; ++i)
        driver().pressDelete();
    driver().pressReturn();
    EXPECT_TRUE(browser->filteredItems().empty());

    // A touch on the dimmed area cancels: the bar goes and every child is back.
    driver().tap(*bar->searchBar()->searchField());
    // Just below the bar: the keyboard covers the lower part of the screen.
    driver().tapAt(TestDriver::screenPoint(*bar->coverView(), QPointF(160, 20)));
    driver().advance(0.5);
    EXPECT_FALSE(bar->superview());
    // Cancelling brings the list back to exactly the folder's children and the content back to the
    // full bounds.
    EXPECT_EQ(browser->filteredItems(), trips->subelements());
    EXPECT_EQ(browser->currentDMControl()->frame(), browser->view()->bounds());
}

TEST_F(BrowserSortingTest, anEmojiTypedOnTheKeyboardSearchesForNamesThatStartWithIt)
{
    auto trips = userFolder("Trips");
    fileIn(trips, "\xF0\x9F\x8C\xB4 beach.jpg");
    fileIn(trips, "\xF0\x9F\x8C\xB5 desert.jpg"); // the next character: its pair differs in the low half only
    fileIn(trips, "map.png");
    showRoot();
    auto browser = open(trips);
    tapTool(*browser, "magnify");
    driver().advance(0.5);
    // The emoji goes in through HostKeyboard. Only the name that starts with that exact character
    // may match, not the one whose character differs in the low half of its pair.
    HostKeyboard keys(driver());
    keys.type("\xF0\x9F\x8C\xB4");
    keys.pressReturn();
    EXPECT_EQ(shownNames(*browser), (Names { "\xF0\x9F\x8C\xB4 beach.jpg" }));
}

} // namespace
