/*
 * Checks the table view against a data source and delegate that tests can reshape: only visible
 * rows get cells and they are reused, taps select and accessory buttons report separately, editing
 * deletes and reorders rows, swipes offer delete, rows can have their own heights, sections have
 * headers, the grouped style, the section index, and batch updates that keep the selection. Rows
 * plays both roles: it holds the row strings per section and flags that tests flip, and it records
 * each callback as a string built from the index path's description. The fixture builds a 320×440
 * table over five rows. Tests change Rows' model first and then tell the table, so the table reads
 * counts that already match the change.
 */
#include "UiTestFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TableViewController.h"
#include "tests/support/RowNames.h"

namespace {

// Rows are strings in sections; cells are reused by one identifier.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::vector<std::string>> sections;
    std::vector<std::string> headers;
    std::vector<std::string> indexTitles;
    // Counts only cells built new, not reused ones, so the reuse test can compare it before and
    // after scrolling.
    int cellsMade { 0 };
    std::vector<std::string> events;
    // These two flags are what the respondsTo methods return, so a test can turn deleting or
    // reordering off without another class.
    bool commits { true };
    bool moves { true };
    std::function<void(TableView&, const IndexPath&)> onCommit;
    // Keyed by row text. A row not listed gets nullopt, leaving the table's own row height, which
    // the tests show as 44.
    std::map<std::string, double> heights;
    TableViewCellAccessoryType accessory { TableViewCellAccessoryType::None };

    int numberOfSectionsInTableView(TableView&) override { return int(sections.size()); }
    int numberOfRowsInSection(TableView&, int section) override { return int(sections[size_t(section)].size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        // A new cell is made only when the table has none to hand back.
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Row");
            ++cellsMade;
        }
        cell->textLabel()->setText(sections[size_t(path.section)][size_t(path.row)]);
        cell->setAccessoryType(accessory);
        return cell;
    }
    // Sections beyond the headers list get an empty title.
    std::string titleForHeaderInSection(TableView&, int section) override { return size_t(section) < headers.size() ? headers[size_t(section)] : ""; }
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return indexTitles; }
    bool respondsToCommitEditingStyle() const override { return commits; }
    void commitEditingStyle(TableView& table, TableViewCellEditingStyle, const IndexPath& path) override
    {
        events.push_back("commit " + path.description());
        if (onCommit)
            onCommit(table, path);
    }
    bool respondsToMoveRowAtIndexPath() const override { return moves; }
    void moveRowAtIndexPath(TableView&, const IndexPath& from, const IndexPath& to) override
    {
        // Applies the move to the model by erasing first and then inserting at the destination
        // index, which is read against the shortened list. For example, (0,0) to (0,2) on Row 0…4
        // gives 1, 2, 3, 4 after the erase and then 1, 2, 0, 3, 4.
        events.push_back("move " + from.description() + " " + to.description());
        std::string row = sections[size_t(from.section)][size_t(from.row)];
        sections[size_t(from.section)].erase(sections[size_t(from.section)].begin() + from.row);
        sections[size_t(to.section)].insert(sections[size_t(to.section)].begin() + to.row, row);
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        auto it = heights.find(sections[size_t(path.section)][size_t(path.row)]);
        return it == heights.end() ? std::nullopt : std::optional<double>(it->second);
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override { events.push_back("select " + path.description()); }
    void accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath& path) override { events.push_back("accessory " + path.description()); }
    void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) override { ++displayed; }
    int displayed { 0 };

    // Changes only the model; the caller decides what, if anything, to tell the table.
    void erase(const IndexPath& path) { sections[size_t(path.section)].erase(sections[size_t(path.section)].begin() + path.row); }
};

// For example, numbered(3, "B") gives B0, B1 and B2.
std::vector<std::string> numbered(int count, const std::string& prefix = "Row ")
{
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(prefix + std::to_string(i));
    return rows;
}

class TableViewTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        rows = std::make_shared<Rows>();
        rows->sections = { numbered(5) };
        makeTable(TableViewStyle::Plain);
    }

    void makeTable(TableViewStyle style)
    {
        // The old table leaves the window first, so only one table receives touches.
        if (table)
            table->removeFromSuperview();
        table = std::make_shared<TableView>(QRectF(0, 0, 320, 440), style);
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        // Runs the pending layout, so cells exist before a test asks for them.
        driver().runPending();
    }

    // Texts come in the order of the visible index paths, which is what the comparisons expect.
    std::vector<std::string> shownTexts()
    {
        std::vector<std::string> texts;
        for (auto& path : table->indexPathsForVisibleRows())
            texts.push_back(table->cellForRowAtIndexPath(path)->textLabel()->text());
        return texts;
    }

    std::shared_ptr<Rows> rows;
    std::shared_ptr<TableView> table;
};

}

TEST_F(TableViewTest, onlyVisibleRowsHaveCellsAndScrolledAwayCellsAreReused)
{
    // 100 rows of 44 points make 4400 points of content, and a 440-point view shows exactly 10
    // rows at offset 0.
    rows->sections = { numbered(100) };
    table->reloadData();
    driver().runPending();
    EXPECT_EQ(table->visibleCells().size(), 10u);
    EXPECT_EQ(table->contentSize().height(), 4400);
    int made = rows->cellsMade;
    // At offset 2000, rows 45 (from y 1980) to 55 are at least partly visible, so row 50 has a
    // cell and row 0 has none.
    table->setContentOffset(QPointF(0, 2000));
    driver().runPending();
    ASSERT_TRUE(table->cellForRowAtIndexPath(IndexPath::forRow(50, 0)));
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(50, 0))->textLabel()->text(), "Row 50");
    EXPECT_FALSE(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    // The scrolled window needs 11 cells, since part of both row 45 and row 55 shows, which is one
    // more than the first 10.
    EXPECT_LE(rows->cellsMade, made + 1) << "the cells that scrolled away were used again";
    // 10 cells were shown at first and at least 10 more after scrolling.
    EXPECT_GE(rows->displayed, 20);
}

TEST_F(TableViewTest, tapSelectsARowAndTheAccessoryButtonReportsSeparately)
{
    auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(2, 0));
    ASSERT_TRUE(cell);
    driver().touchDown(TestDriver::screenPoint(*cell));
    // The table holds touches back like any scroll view, so the highlight appears only after the
    // content-touch delay.
    driver().advance(ScrollView::contentTouchDelay);
    EXPECT_TRUE(cell->isHighlighted());
    driver().touchUp(TestDriver::screenPoint(*cell));
    // The description is written as (section, row).
    EXPECT_EQ(rows->events, std::vector<std::string> { "select (0, 2)" });
    EXPECT_TRUE(cell->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath::forRow(2, 0));
    table->deselectRowAtIndexPath(IndexPath::forRow(2, 0), true);
    EXPECT_FALSE(cell->isSelected());

    rows->accessory = TableViewCellAccessoryType::DetailDisclosureButton;
    rows->events.clear();
    // Reloading rebuilds the cells, so the new accessory type takes effect.
    table->reloadData();
    auto withButton = table->cellForRowAtIndexPath(IndexPath::forRow(1, 0));
    ASSERT_TRUE(withButton->accessoryButton());
    driver().tap(*withButton->accessoryButton());
    EXPECT_EQ(rows->events, std::vector<std::string> { "accessory (0, 1)" });
}

TEST_F(TableViewTest, aDragOverRowsScrollsAndSelectsNothing)
{
    rows->sections = { numbered(40) };
    table->reloadData();
    // 200 points over eight moves, then three time units for any deceleration to end before
    // checking that nothing was selected.
    driver().drag(QPointF(100, 300), QPointF(100, 100), 8, 0.4);
    driver().advance(3);
    EXPECT_TRUE(rows->events.empty());
    EXPECT_GT(table->contentOffset().y(), 100);
}

TEST_F(TableViewTest, editingModeCommitsADeleteThatTheDataSourceAppliesWithAnUpdate)
{
    // The model shrinks before the table is told, so the row count the table reads after the
    // delete is 4.
    rows->onCommit = [this](TableView& t, const IndexPath& path) {
        rows->erase(path);
        t.deleteRowsAtIndexPaths({ path }, TableViewRowAnimation::Middle);
    };
    table->setEditing(true);
    driver().runPending();
    auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(1, 0));
    ASSERT_TRUE(cell->editingControl());
    ASSERT_TRUE(cell->reorderControl()) << "the data source moves rows";
    // Editing pushes the cell's content right to make room for the editing control.
    EXPECT_GE(cell->contentView()->frame().left(), TableViewCell::editingControlWidth);
    driver().tap(*cell->editingControl());
    ASSERT_TRUE(cell->deleteConfirmationButton());
    driver().tap(*cell->deleteConfirmationButton());
    EXPECT_EQ(rows->events, std::vector<std::string> { "commit (0, 1)" });
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    driver().advance(1);
    EXPECT_EQ(shownTexts(), (std::vector<std::string> { "Row 0", "Row 2", "Row 3", "Row 4" }));
    // Row 2 now sits at index 1, one 44-point row below the top.
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(1, 0))->frame().top(), 44) << "the rows below moved up";
}

struct CommitCase {
    const char* name;
    std::function<void(Rows&, TableView&, const IndexPath&)> apply;
};

class CommitSafetyTest : public TableViewTest, public ::testing::WithParamInterface<CommitCase> { };

TEST_P(CommitSafetyTest, theTableStaysConsistentWhateverTheCommitDoes)
{
    // Each case's own commit behaviour is run whenever the delete is confirmed.
    rows->onCommit = [this](TableView& t, const IndexPath& path) { GetParam().apply(*rows, t, path); };
    table->setEditing(true);
    driver().runPending();
    auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(3, 0));
    driver().tap(*cell->editingControl());
    driver().tap(*cell->deleteConfirmationButton());
    driver().advance(1);
    // Whatever the commit did, the table's count and texts must end up matching the model. For
    // example, "does nothing" leaves all five rows, and the update that does not add up removes
    // two rows from the model but reports one.
    EXPECT_EQ(table->numberOfRowsInSection(0), int(rows->sections[0].size())) << GetParam().name;
    EXPECT_EQ(shownTexts(), rows->sections[0]) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Commits, CommitSafetyTest,
    ::testing::Values(CommitCase { "reloads the whole table", [](Rows& r, TableView& t, const IndexPath& p) { r.erase(p); t.reloadData(); } },
        CommitCase { "changes the rows but tells nobody", [](Rows& r, TableView&, const IndexPath& p) { r.erase(p); } },
        CommitCase { "sends an update that does not add up", [](Rows& r, TableView& t, const IndexPath& p) {
                        r.erase(p);
                        r.erase(IndexPath::forRow(0, 0));
                        t.deleteRowsAtIndexPaths({ p }, TableViewRowAnimation::Fade);
                    } },
        CommitCase { "deletes inside begin and end updates", [](Rows& r, TableView& t, const IndexPath& p) {
                        t.beginUpdates();
                        r.erase(p);
                        t.deleteRowsAtIndexPaths({ p }, TableViewRowAnimation::Fade);
                        t.endUpdates();
                    } },
        CommitCase { "does nothing", [](Rows&, TableView&, const IndexPath&) { } }),
    RowNames());

TEST_F(TableViewTest, draggingTheReorderHandleReportsTheMoveOnRelease)
{
    table->setEditing(true);
    driver().runPending();
    auto handle = table->cellForRowAtIndexPath(IndexPath::forRow(0, 0))->reorderControl();
    ASSERT_TRUE(handle);
    QPointF start = TestDriver::screenPoint(*handle);
    // Two 44-point rows plus 5 points carries row 0 into slot 2.
    driver().drag(start, start + QPointF(0, 44 * 2 + 5), 6, 0.3);
    EXPECT_EQ(rows->events, std::vector<std::string> { "move (0, 0) (0, 2)" });
    driver().advance(1);
    EXPECT_EQ(shownTexts(), (std::vector<std::string> { "Row 1", "Row 2", "Row 0", "Row 3", "Row 4" }));
    // Row 0 has landed at index 2, whose top is 2 × 44.
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(2, 0))->frame().top(), 88);
    EXPECT_EQ(table->contentOffset().y(), 0) << "the handle drags the row, not the table";

    rows->moves = false;
    // Leaving and re-entering editing makes the table rebuild its editing controls, which lets it
    // see that moves is now false.
    table->setEditing(false);
    table->setEditing(true);
    driver().runPending();
    EXPECT_FALSE(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0))->reorderControl()) << "no handles without a data source that moves";
}

TEST_F(TableViewTest, swipeOffersDeleteOnlyWhenTheDataSourceCommits)
{
    QPointF row = TestDriver::screenPoint(*table->cellForRowAtIndexPath(IndexPath::forRow(2, 0)));
    // An 80-point swipe to the left across row 2.
    driver().drag(row, row + QPointF(-80, 0), 6, 0.2);
    auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(2, 0));
    ASSERT_TRUE(cell->isShowingDeleteConfirmation());
    EXPECT_TRUE(rows->events.empty()) << "a swipe selects nothing";
    // y 10 falls in row 0, away from the swiped row.
    driver().tapAt(QPointF(100, 10));
    EXPECT_FALSE(cell->isShowingDeleteConfirmation()) << "a tap elsewhere takes it back";
    EXPECT_TRUE(rows->events.empty()) << "and selects nothing";

    rows->commits = false;
    // With commits off, the same swipe offers no delete.
    driver().drag(row, row + QPointF(-80, 0), 6, 0.2);
    EXPECT_FALSE(table->cellForRowAtIndexPath(IndexPath::forRow(2, 0))->isShowingDeleteConfirmation());
}

TEST_F(TableViewTest, perRowHeightsSectionsHeadersAndTheGroupedStyle)
{
    rows->sections = { numbered(2, "A"), numbered(3, "B") };
    rows->headers = { "First", "Second" };
    rows->heights = { { "A1", 80 } };
    table->reloadData();
    // Headers are 22 high: row A0 runs from 22 to 66, A1 is 80 high from 66 to 146, the second
    // header fills 146 to 168, and B0 starts at 168.
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(0, 0)), QRectF(0, 22, 320, 44));
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(1, 0)), QRectF(0, 66, 320, 80));
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(0, 1)), QRectF(0, 168, 320, 44));
    // y 100 lies inside A1's 66–146 span, while y 150 lies inside the second header.
    EXPECT_EQ(table->indexPathForRowAtPoint(QPointF(5, 100)), IndexPath::forRow(1, 0));
    EXPECT_FALSE(table->indexPathForRowAtPoint(QPointF(5, 150))) << "a header is no row";

    makeTable(TableViewStyle::Grouped);
    QRectF first = table->rectForRowAtIndexPath(IndexPath::forRow(0, 0));
    EXPECT_EQ(first.left(), TableView::groupedInset);
    // The width of 300 is the table's 320 points less the side insets.
    EXPECT_EQ(first.width(), 300);
    EXPECT_GT(first.top(), 22) << "grouped titles sit above their group";
}

TEST_F(TableViewTest, sectionIndexJumpsToTheSection)
{
    // Three sections of 20 rows, each with an index title.
    rows->sections = { numbered(20, "A"), numbered(20, "B"), numbered(20, "C") };
    rows->headers = { "A", "B", "C" };
    rows->indexTitles = { "A", "B", "C" };
    table->reloadData();
    driver().runPending();
    auto index = table->sectionIndexView();
    ASSERT_TRUE(index);
    QRectF strip = index->frame();
    EXPECT_EQ(strip.right(), 320);
    // y 220 is half the table's 440-point height, where the middle title B sits, so the tap
    // scrolls to section 1.
    driver().tapAt(QPointF(310, 220)); // the middle title
    EXPECT_EQ(table->contentOffset().y(), table->rectForSection(1).top());
}

TEST_F(TableViewTest, insertAndDeleteSectionsAndRowsKeepSelectionOnItsRow)
{
    table->selectRowAtIndexPath(IndexPath::forRow(3, 0), false, TableViewScrollPosition::None);
    rows->sections[0].insert(rows->sections[0].begin(), "New");
    // Inserting a row above the selected one moves the selection from row 3 to row 4.
    table->insertRowsAtIndexPaths({ IndexPath::forRow(0, 0) }, TableViewRowAnimation::Top);
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath::forRow(4, 0));
    rows->sections.insert(rows->sections.begin(), numbered(2, "S"));
    // A new first section moves the selection into section 1 and keeps the same row.
    table->insertSections({ 0 }, TableViewRowAnimation::Fade);
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath::forRow(4, 1));
    // Lets the animations finish so the cells sit at their final paths.
    driver().advance(1);
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(0, 1))->textLabel()->text(), "New");
    rows->sections.erase(rows->sections.begin());
    table->deleteSections({ 0 }, TableViewRowAnimation::Fade);
    driver().advance(1);
    EXPECT_EQ(shownTexts(), (std::vector<std::string> { "New", "Row 0", "Row 1", "Row 2", "Row 3", "Row 4" }));
    // The model is changed first and only that row is reloaded, so the new text has to come from a
    // fresh call for row 2.
    rows->sections[0][2] = "Changed";
    table->reloadRowsAtIndexPaths({ IndexPath::forRow(2, 0) }, TableViewRowAnimation::None);
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(2, 0))->textLabel()->text(), "Changed");
}

namespace {
// A table screen that serves as its own data source and delegate: three rows in each section,
// named by row number, with each chosen row noted.
class Picker : public TableViewController {
public:
    Picker()
        : TableViewController(TableViewStyle::Grouped)
    {
    }
    int numberOfRowsInSection(TableView&, int) override { return 3; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        if (!cell)
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Cell");
        cell->textLabel()->setText("Album " + std::to_string(path.row));
        return cell;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override { chosen.push_back(path.row); }
    std::vector<int> chosen;
};
}

TEST_F(UiTest, tableScreenIsItsOwnDataSourceAndClearsTheOldSelectionWhenShownAgain)
{
    auto screen = std::make_shared<Picker>();
    window->setRootViewController(screen);
    driver().runPending();
    auto cell = screen->tableView()->cellForRowAtIndexPath(IndexPath::forRow(1, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "Album 1");
    driver().tap(*cell);
    EXPECT_EQ(screen->chosen, std::vector<int> { 1 });
    // Hides and then shows the screen again without animation; showing it again is what clears the
    // selection.
    screen->beginAppearanceTransition(false, false);
    screen->endAppearanceTransition();
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
    EXPECT_FALSE(screen->tableView()->indexPathForSelectedRow());
    // Once the window lets go and the last strong reference is dropped, an expired weak pointer
    // shows that nothing else held the controller.
    std::weak_ptr<Picker> weak = screen;
    window->setRootViewController(nullptr);
    screen.reset();
    EXPECT_TRUE(weak.expired()) << "the table does not keep its controller alive";
}

TEST_F(TableViewTest, theDraggedRowFollowsTheFingerAndTheGapOpensUnderIt)
{
    table->setEditing(true);
    driver().runPending();
    auto dragged = table->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
    QPointF start = TestDriver::screenPoint(*dragged->reorderControl());
    const QPointF over = start + QPointF(0, 44 * 2);
    driver().touchDown(start);
    for (int step = 1; step <= 8; ++step) {
        // Eight moves of 11 points each carry the handle 88 points down, two rows' worth.
        driver().touchMove(start + (over - start) * (step / 8.0));
        driver().advance(0.05);
    }
    // Long after the rows' slide has ended, with layout passes in between, the picture holds.
    driver().advance(1);
    table->setNeedsLayout();
    table->layoutIfNeeded();
    // The finger point is given in screen coordinates and converted into the table's, to compare
    // it with the row's frame.
    EXPECT_NEAR(dragged->frame().center().y(), table->convertPointFromView(over, nullptr).y(), 1) << "the row stays under the finger";
    std::vector<double> tops;
    for (const char* text : { "Row 1", "Row 2", "Row 3" })
        for (const auto& cell : table->visibleCells())
            if (cell != dragged && cell->textLabel()->text() == text)
                tops.push_back(cell->frame().top());
    // Rows 1 and 2 move up into slots 0 and 1, slot 2 (from 88) stays empty under the finger, and
    // Row 3 keeps its place at 132.
    EXPECT_EQ(tops, (std::vector<double> { 0, 44, 132 })) << "the gap is the slot under the finger";
    EXPECT_EQ(dragged->backgroundColor().alpha(), 255) << "the lifted row hides what it passes over";
    driver().touchUp(over);
    // The move is reported only when the finger lifts, and not while the row is being dragged.
    EXPECT_EQ(rows->events, std::vector<std::string> { "move (0, 0) (0, 2)" });
    EXPECT_EQ(dragged->backgroundColor().alpha(), 0) << "dropped, the row has its own background again";
}
