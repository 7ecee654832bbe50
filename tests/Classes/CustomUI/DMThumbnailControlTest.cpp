/*
 * Drives the thumbnail grid through a fake browser that serves the items and records the grid's
 * reports. The fixture builds a grid over the window, wires the fake as both its data source and
 * its delegate, and keeps tiles and items side by side, so tile i should carry tag i and show item
 * i. The tests cover layout, tap and hold in browse mode, ticking in edit mode, and drag
 * exchanges. Because the fake reloads the grid from inside each exchange, the drag tests also
 * check that the rebuild waits until the touch ends.
 */
#include "BrowserTestEntities.h"
#include "tests/platform/ui/UiTestFixture.h"

#include "Classes/CustomUI/DMThumbnailControl.h"
#include "Classes/CustomUI/DMThumbnailControlDataSource.h"
#include "Classes/CustomUI/ScrollViewContent.h"
#include "Classes/CustomUI/SelectableThumbView.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>

namespace {

// Stands in for the browser: serves a list of items and records the grid's reports. Like the
// browser, it reloads the grid from inside an exchange.
class FakeBrowser : public DMThumbnailControlDataSource, public DMControlDelegate {
public:
    // The items served to the grid. Tests either fill this through fill() or set it directly
    // before a mode change.
    std::vector<std::shared_ptr<BaseEntity>> items;
    // Row length handed to the grid. A value of 0 makes the grid lay out no tiles at all.
    int itemsInRow { 4 };
    // One entry per delegate call, in order, such as "open f1.jpg" or "move 3 4", so a test can
    // compare the whole sequence at once.
    std::vector<std::string> reports;
    // Weak, so the fake never keeps the grid alive. moveItemAtIndex uses it to reload only while
    // the grid still exists.
    std::weak_ptr<DMThumbnailControl> grid;

    int numberOfItemsInRowInDMThumbnailControl(DMThumbnailControl&) override { return itemsInRow; }
    int numberOfItemsInDMThumbnailControl(DMThumbnailControl&) override { return int(items.size()); }
    std::shared_ptr<BaseEntity> itemForIndex(int index, DMThumbnailControl&) override { return items.at(index); }

    // Refuses any item named "Pictures", so edit-mode taps on a folder with that name never tick
    // it.
    bool canSelectItem(const std::shared_ptr<BaseEntity>& item) override { return item->name() != "Pictures"; }
    void itemWasSelected(const std::shared_ptr<BaseEntity>& item) override { reports.push_back("open " + item->name()); }
    // Swaps the two items, then reloads the grid in the middle of the exchange.
    void moveItemAtIndex(int index, int toIndex) override
    {
        reports.push_back("move " + std::to_string(index) + " " + std::to_string(toIndex));
        std::swap(items.at(index), items.at(toIndex));
        // Reloading here, before the touch is over, is what the drag tests use to check that the
        // grid defers its rebuild.
        if (auto control = grid.lock())
            control->reloadData();
    }
    void deleteItemAtIndex(int, bool) override { reports.push_back("delete"); }
    void itemWasLongPressed(const std::shared_ptr<BaseEntity>& item) override { reports.push_back("menu " + item->name()); }
    void controlDidFinishUpdate(BaseDMControl&) override { }

    // The item names in their current order, used to check where exchanges left each item.
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto& item : items)
            result.push_back(item->name());
        return result;
    }
};

using Strings = std::vector<std::string>;

// Gives every test a grid that fills the window and is already wired to the fake browser.
class DMThumbnailControlTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        grid = DMThumbnailControl::create(window->bounds());
        grid->setDataSource(browser);
        grid->setDelegate(browser);
        // Set after setDataSource and setDelegate so the fake can reach the same grid when it
        // reloads during an exchange.
        browser->grid = grid;
        window->addSubview(grid);
    }

    // Replaces the items with count picture files named f0.jpg, f1.jpg and so on, then rebuilds
    // the tiles from them.
    void fill(int count)
    {
        browser->items.clear();
        for (int i = 0; i < count; ++i)
            browser->items.push_back(makeFile("f" + std::to_string(i) + ".jpg", FileTypePicture));
        grid->reloadData();
    }

    // Screen point at the centre of tile index, where the test driver aims its touches.
    QPointF tileCentre(int index) const { return TestDriver::screenPoint(*grid->thumbsArray().at(index)); }

    // The invariant after every layout and exchange: tile i has tag i and shows item i.
    void expectTilesMatchItems()
    {
        ASSERT_EQ(grid->thumbsArray().size(), browser->items.size());
        for (size_t i = 0; i < browser->items.size(); ++i) {
            const auto& tile = grid->thumbsArray()[i];
            EXPECT_EQ(tile->tag(), int(i));
            EXPECT_EQ(tile->entity(), browser->items[i]) << "tile " << i;
            EXPECT_EQ(tile->superviewPointer(), grid->contentView().get());
        }
    }

    // Created with the fixture, so the browser already exists before SetUp hands it to the grid.
    std::shared_ptr<FakeBrowser> browser = std::make_shared<FakeBrowser>();
    std::shared_ptr<DMThumbnailControl> grid;
};

// With four to a row, 13 tiles take 4 rows. The last tile is alone at the start of row 3, at y 5 +
// 3 * 78 = 239.
TEST_F(DMThumbnailControlTest, laysOutOneTilePerItemAndGrowsTheContent)
{
    fill(13);
    expectTilesMatchItems();
    // The distance a drag must exceed before tiles are exchanged; in this test it equals the
    // 73-point tile side.
    EXPECT_EQ(grid->distanceToExchange(), 73);
    EXPECT_EQ(grid->thumbsArray().back()->frame(), QRectF(5, 239, 73, 73));
    // The rows end at 239 + 73 = 312, which fits the window, so the content keeps the window's
    // size.
    EXPECT_EQ(grid->scrollView()->contentSize(), window->bounds().size());

    browser->itemsInRow = 3;
    fill(20);
    // Seven rows of 100-point tiles end at 5 + 6 * 105 + 100 = 735.
    EXPECT_EQ(grid->scrollView()->contentSize(), QSizeF(320, 740));
    // The content view is resized along with the scroll view's content size, the 735-point rows
    // plus a 5-point bottom margin.
    EXPECT_EQ(grid->contentView()->frame(), QRectF(0, 0, 320, 740));
}

TEST_F(DMThumbnailControlTest, emptyFolderOrUnknownRowLengthShowsNoTiles)
{
    fill(0);
    EXPECT_TRUE(grid->thumbsArray().empty());
    EXPECT_EQ(grid->scrollView()->contentSize(), window->bounds().size());

    // A row length of zero must produce no tiles even though there are five items.
    browser->itemsInRow = 0;
    fill(5);
    EXPECT_TRUE(grid->thumbsArray().empty());
    EXPECT_EQ(grid->distanceToExchange(), 0);
}

// In browse mode a tap opens an item and a hold asks for its menu. Neither one selects anything.
TEST_F(DMThumbnailControlTest, browseModeTapOpensAndHoldOpensTheMenuOnce)
{
    fill(3);
    // The scroll view holds a touch back for a moment before the tile sees it; the hold
    // counts from then.
    const double held = ScrollView::contentTouchDelay + ScrollViewContent::kHoldInterval;
    // Released 0.01 s before the hold would fire, so this counts as a tap and opens f1.
    driver().tapAt(tileCentre(1), held - 0.01);
    driver().touchDown(tileCentre(2));
    // Holding for exactly the delay plus the hold interval fires the hold. The release after it
    // adds no report.
    driver().advance(held);
    driver().touchUp(tileCentre(2));
    EXPECT_EQ(browser->reports, (Strings { "open f1.jpg", "menu f2.jpg" }));
    EXPECT_TRUE(grid->selectedItems().empty());
}

// Edit mode turns taps into ticks, never opens items, and never ticks the folder that
// canSelectItem refuses.
TEST_F(DMThumbnailControlTest, editModeTicksItemsButNeverAFixedFolder)
{
    browser->items = { makeFile("a.jpg", FileTypePicture), makeFolder("Pictures"), makeFolder("mine") };
    // The tiles are built by this mode change alone, since the items were set without calling
    // reloadData.
    grid->setMode(DMControlModeEdit);
    // Held for 2 s in edit mode, yet this still counts as a tick, because edit mode has no hold.
    driver().tapAt(tileCentre(0), 2.0);
    driver().tap(*grid->thumbsArray()[1]);
    driver().tap(*grid->thumbsArray()[2]);
    EXPECT_TRUE(browser->reports.empty()) << "no hold and no opening while editing";
    // Only the two items canSelectItem allows end up selected, listed in index order.
    EXPECT_EQ(grid->selectedItems(), (std::vector<std::shared_ptr<BaseEntity>> { browser->items[0], browser->items[2] }));
    EXPECT_TRUE(grid->thumbsArray()[0]->isSelected());
    EXPECT_FALSE(grid->thumbsArray()[1]->isSelected());

    // A second tap on a ticked tile unticks it.
    driver().tap(*grid->thumbsArray()[0]);
    EXPECT_EQ(grid->selectedItems(), (std::vector<std::shared_ptr<BaseEntity>> { browser->items[2] }));

    // A rebuild while editing keeps the ticks of the items still selected.
    grid->reloadData();
    EXPECT_TRUE(grid->thumbsArray()[2]->isSelected());
    EXPECT_FALSE(grid->thumbsArray()[0]->isSelected());

    // Going back to browse mode hides the ticks but keeps the selection list. Entering edit mode
    // again clears the list.
    grid->setMode(DMControlModeBrowse);
    EXPECT_EQ(grid->selectedItems().size(), 1u) << "leaving edit mode keeps the selection";
    EXPECT_FALSE(grid->thumbsArray()[2]->isSelected());
    grid->setMode(DMControlModeEdit);
    EXPECT_TRUE(grid->selectedItems().empty()) << "entering edit mode empties it";
}

// Tile 3 ends row 0. Dragging it right past the 73-point distance exchanges it with tile 4, the
// first tile of the next row.
TEST_F(DMThumbnailControlTest, dragPastTheRowEndExchangesWithTheNextRowAndReloadsOnlyAfterTheTouch)
{
    fill(6);
    grid->setMode(DMControlModeEdit);
    // Holds the dragged tile object so the test can show it is the same tile after the exchange
    // and a different one after the touch ends.
    const auto dragged = grid->thumbsArray()[3];
    const QPointF start = tileCentre(3);
    driver().touchDown(start);
    // 40 points is within the 73-point distance, so no exchange happens yet.
    driver().touchMove(start + QPointF(40, 0));
    // 74 points passes 73, so this move exchanges tile 3 with tile 4.
    driver().touchMove(start + QPointF(74, 0));
    EXPECT_EQ(browser->reports, (Strings { "move 3 4" }));
    EXPECT_EQ(browser->names(), (Strings { "f0.jpg", "f1.jpg", "f2.jpg", "f4.jpg", "f3.jpg", "f5.jpg" }));
    // The browser asked for a reload from inside the exchange; the dragged tile stays the one
    // under the finger until the touch is over.
    EXPECT_EQ(grid->thumbsArray()[4], dragged);
    EXPECT_EQ(dragged->superviewPointer(), grid->contentView().get());
    EXPECT_EQ(dragged->tag(), 4);
    // The tile left behind moved into slot 3, the last slot of row 0 at x 239.
    EXPECT_EQ(grid->thumbsArray()[3]->frame(), QRectF(239, 5, 73, 73)) << "the other tile took the dragged tile's slot";

    // The tile's slot is now the first of the next row: a finger near it exchanges nothing more.
    const QPointF newSlot = TestDriver::screenPoint(*grid->contentView(), QPointF(41.5, 119.5));
    // 10 points right and 5 down from the new slot's centre, well within 73, so nothing more is
    // exchanged. The tile sits under the finger at (51.5, 124.5).
    driver().touchMove(newSlot + QPointF(10, 5));
    EXPECT_EQ(dragged->center(), QPointF(51.5, 124.5));
    driver().touchUp(newSlot + QPointF(10, 5));
    // A release after any exchange neither ticks nor reports anything.
    EXPECT_EQ(browser->reports, (Strings { "move 3 4" })) << "the release after an exchange ticks nothing";
    EXPECT_TRUE(grid->selectedItems().empty());
    expectTilesMatchItems();
    // The tile list is rebuilt once the touch has ended, so slot 4 now holds a fresh tile.
    EXPECT_NE(grid->thumbsArray()[4], dragged) << "rebuilt once the touch ended";
}

// After each exchange the drag distance is measured from the slot the tile now occupies, not from
// where the drag started.
TEST_F(DMThumbnailControlTest, severalExchangesInOneDragContinueFromTheNewSlot)
{
    fill(5);
    grid->setMode(DMControlModeEdit);
    // Slot centres of the first row are 78 points apart; each step goes just past the side
    // from the slot the tile last moved into.
    const QPointF start = tileCentre(0);
    // Starting at slot 0, the three moves exchange tile 0 into slots 1, 2 and 3 in turn.
    driver().touchDown(start);
    driver().touchMove(start + QPointF(74, 0));
    driver().touchMove(start + QPointF(78 + 74, 0));
    driver().touchMove(start + QPointF(78 + 78 + 74, 0));
    // Down from the row's last slot would leave the grid: refused, the tile snaps back.
    driver().touchMove(start + QPointF(78 + 78 + 78, 74));
    // From slot 3, down would lead to index 7, but there are only 5 items, so the exchange is
    // refused and nothing is reported for it.
    driver().touchUp(start + QPointF(78 + 78 + 78, 74));
    // Each exchange swaps neighbouring items, so f0 travels from index 0 to index 3.
    EXPECT_EQ(browser->reports, (Strings { "move 0 1", "move 1 2", "move 2 3" }));
    EXPECT_EQ(browser->names(), (Strings { "f1.jpg", "f2.jpg", "f3.jpg", "f0.jpg", "f4.jpg" }));
    EXPECT_TRUE(grid->selectedItems().empty()) << "a drag that exchanged tiles is no tap";
    expectTilesMatchItems();
}

// Tile 4 is the last item, so there is nothing to its right. The drag is refused and ends there,
// and the release counts as a tick.
TEST_F(DMThumbnailControlTest, dragFromTheLastTileSnapsBackAndTheReleaseStillTicks)
{
    fill(5);
    grid->setMode(DMControlModeEdit);
    const QPointF start = tileCentre(4);
    // The slot centre in content coordinates, used to show that the tile has been put back in it.
    const QPointF slot = grid->thumbsArray()[4]->center();
    driver().touchDown(start);
    // Right from index 4 would give index 5, which is not below the count of 5, so the exchange is
    // refused and the tile snaps back.
    driver().touchMove(start + QPointF(74, 0));
    EXPECT_EQ(grid->thumbsArray()[4]->center(), slot);
    // After the refusal the tile no longer follows the finger for the rest of this touch.
    driver().touchMove(start + QPointF(20, 10));
    EXPECT_EQ(grid->thumbsArray()[4]->center(), slot) << "the drag ended with the refused exchange";
    driver().touchUp(start + QPointF(20, 10));
    EXPECT_TRUE(browser->reports.empty());
    // Since no exchange happened, the release ticks the last item.
    EXPECT_EQ(grid->selectedItems(), (std::vector<std::shared_ptr<BaseEntity>> { browser->items[4] }));
}

// A finger that waits past the scroll view's touch delay belongs to the tile, so moving it drags
// the tile instead of scrolling the grid.
TEST_F(DMThumbnailControlTest, aTileDraggedAfterTheDelayIsExchangedWhileTheGridStaysPut)
{
    // Ten rows: the grid could scroll, but the tile has the touch once the delay has passed.
    fill(40);
    // Forty tiles make 10 rows of 78 points, more than the window's height, so the grid can
    // scroll.
    grid->setMode(DMControlModeEdit);
    ASSERT_GT(grid->scrollView()->maximumContentOffset().y(), 0);
    const QPointF start = tileCentre(1);
    driver().touchDown(start);
    // Waits twice the touch delay so the scroll view has handed the touch to the tile before the
    // finger moves.
    driver().advance(2 * ScrollView::contentTouchDelay);
    for (int step = 1; step <= 4; ++step) {
        driver().advance(0.05);
        // Moves down in steps of 20. At 80 points the drag passes the 73-point distance, and a
        // downward exchange targets index 1 + 4 = 5.
        driver().touchMove(start + QPointF(0, 20 * step));
    }
    driver().touchUp(start + QPointF(0, 80));
    EXPECT_EQ(browser->reports, (Strings { "move 1 5" }));
    // The offset is checked again after a second so that any scroll started after the release
    // would also be caught.
    EXPECT_EQ(grid->scrollView()->contentOffset(), QPointF(0, 0));
    driver().advance(1.0);
    EXPECT_EQ(grid->scrollView()->contentOffset(), QPointF(0, 0));
}

} // namespace
