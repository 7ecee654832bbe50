/*
 * Exercises the paged app grid with its page dots and items, driving it through a test driver that
 * fakes touches and moves time forward. Each test builds a grid with showGridOfSizes or showGrid,
 * which puts the view in the window, gives it pages and runs pending work so frames are final
 * before any check. Gestures are built from touchDown, advance, touchMove and touchUp: a touch
 * held past contentTouchDelay plus holdInterval begins editing, and the layout is written to the
 * saved list only when endEditing runs. Table-driven tests build a fresh grid per case and take it
 * out of the window at the end, which stops its timers.
 */
#include "tests/Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppVaultTestFixture.h"

#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraPageControl.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraScrollView.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

// The grid with no helper running: every item keeps its placeholder, every send answers nil.

namespace {

// Records each selected app id in order and counts begin and end editing calls, so tests can check
// which calls the grid made and how many.
class RecordingLauncherDelegate : public TiloraViewDelegate {
public:
    void launcherViewItemSelected(TiloraItem& item) override { selected.push_back(item.appId()); }
    void launcherViewDidBeginEditing(TiloraView&) override { ++began; }
    void launcherViewDidEndEditing(TiloraView&) override { ++ended; }

    std::vector<std::string> selected;
    int began { 0 };
    int ended { 0 };
};

class TiloraViewTest : public AppVaultTest {
protected:
    // The grid is released before the base fixture tears down.
    void TearDown() override
    {
        grid.reset();
        AppVaultTest::TearDown();
    }

    // A grid filling the App Vault's content area, with items "a0", "a1", ... on pages of the
    // given sizes.
    TiloraView& showGridOfSizes(const std::vector<int>& pageSizes)
    {
        // Names run on across pages, so sizes {2, 1} give {{a0, a1}, {a2}}.
        Layout layout;
        int next = 0;
        for (int size : pageSizes) {
            Identifiers page;
            for (int i = 0; i < size; ++i)
                page.push_back("a" + std::to_string(next++));
            layout.push_back(page);
        }
        return showGrid(layout);
    }

    TiloraView& showGrid(const Layout& layout)
    {
        // The grid is 320 points wide, which is one page; page offsets and content widths in the
        // tests are multiples of 320.
        grid = TiloraView::create(QRectF(0, 64, 320, 416));
        grid->setDelegate(delegate);
        window->addSubview(grid);
        grid->setPages(pagesOf(layout));
        // Runs queued work such as layout so the returned grid already has its final frames.
        driver().runPending();
        return *grid;
    }

    // Searches every page and returns nullptr once the item is gone, which the removal tests rely
    // on.
    std::shared_ptr<TiloraItem> item(const std::string& appId) const
    {
        for (auto& page : grid->pages())
            for (auto& candidate : page)
                if (candidate->appId() == appId)
                    return candidate;
        return nullptr;
    }

    // A point of the grid (its own coordinates) on the screen.
    QPointF gridPoint(double x, double y) const { return TestDriver::screenPoint(*grid, QPointF(x, y)); }
    // The middle of a slot of the page in view.
    QPointF slotPoint(int slot) const { return gridPoint(80 * (slot % 4) + 40, 10 + 90 * (slot / 4) + 45); }

    // Holds the item for the hold interval: editing begins with it lifted.
    void holdItem(const std::string& appId)
    {
        // The scroll view holds content touches for contentTouchDelay before the item sees them,
        // so the hold timer starts only after that; the extra 0.01 makes sure it has fired.
        driver().touchDown(TestDriver::screenPoint(*item(appId)));
        driver().advance(ScrollView::contentTouchDelay + TiloraView::holdInterval + 0.01);
    }

    // While editing: a touch that rests a moment on an item lifts it.
    void liftItem(const std::string& appId)
    {
        driver().touchDown(TestDriver::screenPoint(*item(appId)));
        // Editing is already on, so only the content touch delay must pass before the item is
        // lifted.
        driver().advance(ScrollView::contentTouchDelay + 0.01);
    }

    // Each test gets a new delegate, so its counts start at zero.
    std::shared_ptr<RecordingLauncherDelegate> delegate = std::make_shared<RecordingLauncherDelegate>();
    std::shared_ptr<TiloraView> grid;
};

// For a rotation by θ, possibly scaled, m11 is proportional to cos θ and m12 to sin θ, so atan2
// returns θ.
double rotationOf(const View& view)
{
    return std::atan2(view.transform().m12(), view.transform().m11());
}

}

// Slots are 80 by 90, four to a row, starting 10 below the top; a5 is slot 5, column 1 and row 1,
// so it sits at (80, 100); a15 is column 3 and row 3, so (240, 280). Two pages give a content
// width of 2 × 320, and four rows give 4 × 90 = 360.
TEST_F(TiloraViewTest, itemsFillFourBySixteenSlotsPageByPage)
{
    auto& view = showGridOfSizes({ 16, 1 });
    EXPECT_EQ(item("a0")->frame(), QRectF(0, 10, 80, 90));
    EXPECT_EQ(item("a5")->frame(), QRectF(80, 100, 80, 90));
    EXPECT_EQ(item("a15")->frame(), QRectF(240, 280, 80, 90));
    EXPECT_EQ(item("a16")->frame(), QRectF(320, 10, 80, 90)) << "the 17th item starts the next page";
    EXPECT_EQ(view.pagesScrollView()->contentSize(), QSizeF(640, 360));
    EXPECT_EQ(view.pageControl()->numberOfPages(), 2);
    EXPECT_FALSE(view.pageControl()->isHidden());
    EXPECT_TRUE(item("a0")->closeButton()->isHidden()) << "close boxes show only while editing";

    // The item's own parts, around a 57-point placeholder.
    auto& first = *item("a0");
    // The 57-point placeholder is centred in the 80-point width, (80 − 57) / 2 = 11.5; the name
    // label starts right below it at 11.5 + 57 = 68.5 and fills the rest of the 90.
    EXPECT_EQ(first.itemPlace()->frame(), QRectF(11.5, 11.5, 57, 57));
    EXPECT_EQ(first.itemImage()->frame(), first.itemPlace()->frame());
    // The 20-point wheel is centred in the slot: 40 − 10 = 30.
    EXPECT_EQ(first.scrollingWheel()->frame(), QRectF(30, 30, 20, 20));
    EXPECT_EQ(first.closeButton()->frame(), QRectF(1.5, 1.5, 30, 29));
    EXPECT_EQ(first.nameLabel()->frame(), QRectF(0, 68.5, 80, 21.5));
    EXPECT_EQ(first.nameLabel()->text(), "") << "no helper: no name";
}

TEST_F(TiloraViewTest, aTapLaunchesAndAHoldBeginsEditingWithTheItemLifted)
{
    auto& view = showGridOfSizes({ 3 });
    driver().tap(*item("a1"));
    EXPECT_EQ(delegate->selected, Identifiers { "a1" });
    EXPECT_FALSE(view.isHoldPending()) << "a tap ends the hold";
    // Waiting well past the hold interval shows that the tap cancelled the hold timer.
    driver().advance(2.0);
    EXPECT_FALSE(view.isEditing());

    holdItem("a2");
    EXPECT_TRUE(view.isEditing());
    EXPECT_EQ(delegate->began, 1);
    EXPECT_EQ(view.draggingItem(), item("a2"));
    EXPECT_EQ(item("a2")->transform(), QTransform::fromScale(TiloraItem::liftedScale, TiloraItem::liftedScale));
    EXPECT_DOUBLE_EQ(item("a2")->alpha(), TiloraItem::liftedAlpha);
    // Scrolling is off while an item is lifted, so finger moves drag the item rather than the
    // pages.
    EXPECT_FALSE(view.pagesScrollView()->isScrollEnabled());
    EXPECT_FALSE(item("a0")->closeButton()->isHidden());
    EXPECT_EQ(delegate->selected, Identifiers { "a1" }) << "the hold is no tap";

    driver().touchUp(TestDriver::screenPoint(*item("a2")));
    EXPECT_FALSE(view.isDragging());
    EXPECT_EQ(item("a2")->transform(), QTransform());
    EXPECT_TRUE(view.isEditing()) << "editing goes on after the drop";
}

TEST_F(TiloraViewTest, theJiggleLeansNeighboursOppositeWaysUntilEditingEnds)
{
    auto& view = showGridOfSizes({ 3 });
    holdItem("a0");
    driver().touchUp(TestDriver::screenPoint(*item("a0")));
    // Waiting layoutDuration lets the drop settle before the jiggle rotation is read.
    driver().advance(TiloraView::layoutDuration);
    double first = rotationOf(*item("a1"));
    EXPECT_NEAR(std::abs(first), TiloraView::jiggleAngle, 1e-9);
    EXPECT_NEAR(rotationOf(*item("a2")), -first, 1e-9) << "neighbours lean opposite ways";
    // After one jiggleDuration, each item's lean has reversed.
    driver().advance(TiloraView::jiggleDuration);
    EXPECT_NEAR(rotationOf(*item("a1")), -first, 1e-9) << "every swing flips them";

    view.endEditing();
    driver().advance(0.1);
    for (auto& page : view.pages())
        for (auto& each : page)
            EXPECT_EQ(each->transform(), QTransform()) << each->appId() << " stands still after editing";
    EXPECT_EQ(delegate->ended, 1);
}

TEST_F(TiloraViewTest, timersAndJiggleStopWhenTheGridLeavesTheWindow)
{
    auto& view = showGridOfSizes({ 2 });
    holdItem("a0");
    driver().touchUp(TestDriver::screenPoint(*item("a0")));
    // Lifting a1 and moving to x = 315, near the right edge, arms the page-turn timer.
    liftItem("a1");
    driver().touchMove(gridPoint(315, 100));
    ASSERT_TRUE(view.isPageTurnPending());

    // Leaving the window cancels the pending page turn and stops the jiggle.
    grid->removeFromSuperview();
    EXPECT_FALSE(view.isPageTurnPending());
    driver().advance(0.1);
    // Two samples taken 0.1 apart must match once the jiggle has stopped.
    auto still = item("a0")->transform();
    driver().advance(0.1);
    EXPECT_EQ(item("a0")->transform(), still) << "the jiggle has stopped";
    EXPECT_EQ(view.pagesScrollView()->contentOffset(), QPointF(0, 0)) << "no page turned";
}

// Where a dragged item lands: the slot under its centre on the page in view; a slot past the
// page's items appends without laying out the others, a slot within them inserts and closes
// the gap.
TEST_F(TiloraViewTest, draggedItemTakesTheSlotUnderTheFinger)
{
    // slot is where the finger moves, page is the expected order afterwards, and secondItemSlot is
    // the slot a1 should then occupy.
    struct Case {
        const char* name;
        int slot;
        Identifiers page;
        int secondItemSlot;
    };
    // With a0 lifted, four items remain. Slot 2 inserts a0 there and a1 closes the gap to slot 0.
    // Slot 4 appends just after the last item, and the others still close up. Slot 13 also
    // appends, but nothing is laid out, so a1 stays in slot 1. Slot 0 is a0's own slot, so nothing
    // changes.
    const Case cases[] = {
        { "between two items", 2, { "a1", "a2", "a0", "a3", "a4" }, 0 },
        { "the slot just after the last item", 4, { "a1", "a2", "a3", "a4", "a0" }, 0 },
        { "below the last row of items", 13, { "a1", "a2", "a3", "a4", "a0" }, 1 },
        { "its own slot", 0, { "a0", "a1", "a2", "a3", "a4" }, 1 },
    };
    for (auto& c : cases) {
        auto& view = showGridOfSizes({ 5 });
        holdItem("a0");
        driver().touchMove(slotPoint(c.slot));
        EXPECT_EQ(layoutOf(view).front(), c.page) << c.name;
        EXPECT_EQ(item("a1")->center(), view.slotFrame(0, c.secondItemSlot).center()) << c.name;
        // Converting from nullptr turns the screen point into grid coordinates, which shows the
        // item is centred under the finger.
        EXPECT_EQ(item("a0")->center(), grid->convertPointFromView(slotPoint(c.slot), nullptr)) << c.name << ": the item follows";
        driver().touchUp(slotPoint(c.slot));
        driver().advance(TiloraView::layoutDuration);
        // The expected slot is a0's index in the expected page order.
        EXPECT_EQ(item("a0")->center(), view.slotFrame(0, int(std::find(c.page.begin(), c.page.end(), "a0") - c.page.begin())).center())
            << c.name << ": put down in its slot";
        view.endEditing();
        // The saved list has exactly one page, so the empty page that editing added was dropped.
        EXPECT_EQ(savedLayout(), Layout { c.page }) << c.name << ": the empty page added for editing is gone";
        grid->removeFromSuperview();
    }
}

TEST_F(TiloraViewTest, overflowCascadesPageByPageToTheEnd)
{
    struct Case {
        const char* name;
        std::vector<int> before;
        std::vector<int> after;
        size_t overflowing;
    };
    // Each overflowing page pushes its last item to the front of the next page, and the push
    // repeats as needed. In {17, 16, 16}, page 1 grows to 17 and pushes on, page 2 does the same,
    // and a new page takes 1. In {2, 17, 0}, the empty trailing page takes the pushed item.
    const Case cases[] = {
        { "one too many on the only page", { 17 }, { 16, 1 }, 0 },
        { "onto a page with room", { 17, 3 }, { 16, 4 }, 0 },
        { "through full pages to a new one", { 17, 16, 16 }, { 16, 16, 16, 1 }, 0 },
        { "a later page overflowing", { 2, 17, 0 }, { 2, 16, 1 }, 1 },
    };
    for (auto& c : cases) {
        auto& view = showGridOfSizes(c.before);
        // The last item is taken before organizing, and it should lead the next page afterwards.
        auto pushed = view.pages()[c.overflowing].back();
        view.organizePages();
        std::vector<int> sizes;
        for (auto& page : view.pages())
            sizes.push_back(int(page.size()));
        EXPECT_EQ(sizes, c.after) << c.name;
        EXPECT_EQ(view.pages()[c.overflowing + 1].front(), pushed) << c.name << ": the pushed item comes first on the next page";
        grid->removeFromSuperview();
    }
}

// The dots show at most six pages: a larger count leaves them as they were.
TEST_F(TiloraViewTest, editingAddsOneEmptyPageUpToSixPagesAndDropsEmptyPagesAtTheEnd)
{
    struct Case {
        const char* name;
        std::vector<int> pages;
        size_t whileEditing;
        int dotsBefore;
        int dotsWhileEditing;
    };
    // One page gains an empty page and shows two dots. Six pages become seven, but the dots stay
    // at six because seven is over the cap. Seven pages gain no page, and the dots keep the single
    // dot they had.
    const Case cases[] = {
        { "one page", { 2 }, 2, 1, 2 },
        { "six pages", { 1, 1, 1, 1, 1, 1 }, 7, 6, 6 },
        { "seven pages", { 1, 1, 1, 1, 1, 1, 1 }, 7, 1, 1 },
    };
    for (auto& c : cases) {
        auto& view = showGridOfSizes(c.pages);
        EXPECT_EQ(view.pageControl()->numberOfPages(), c.dotsBefore) << c.name;
        holdItem("a0");
        EXPECT_EQ(view.pages().size(), c.whileEditing) << c.name;
        EXPECT_EQ(view.pageControl()->numberOfPages(), c.dotsWhileEditing) << c.name;
        // The content width follows the page count, including any page added for editing.
        EXPECT_EQ(view.pagesScrollView()->contentSize().width(), 320.0 * double(c.whileEditing)) << c.name;
        driver().touchUp(TestDriver::screenPoint(*item("a0")));
        view.endEditing();
        EXPECT_EQ(view.pages().size(), c.pages.size()) << c.name;
        // After editing ends, both the grid and the saved list are back to the original page
        // count.
        EXPECT_EQ(savedLayout().size(), c.pages.size()) << c.name;
        grid->removeFromSuperview();
    }
}

TEST_F(TiloraViewTest, endingEditingWithEveryPageEmptyWritesAnEmptyList)
{
    auto& view = showGridOfSizes({ 1 });
    holdItem("a0");
    driver().touchUp(TestDriver::screenPoint(*item("a0")));
    driver().tap(*item("a0")->closeButton());
    ASSERT_TRUE(driver().visibleAlert());
    EXPECT_EQ(driver().visibleAlert()->message(), "Are you sure you want to remove this app from your App Vault?");
    ASSERT_TRUE(driver().pressAlertButton("Yes"));
    // Pressing Yes takes the item off its page at once, even though the list is not yet written.
    EXPECT_TRUE(layoutOf(view).front().empty()) << "taken off its page at once";
    EXPECT_TRUE(item("a0") == nullptr);
    EXPECT_FALSE(FileSystem::exists(hiddenVaultListPath())) << "a removal is saved when editing ends";
    view.endEditing();
    // With its only item gone, the page is dropped, so no pages remain and the dots hide.
    EXPECT_TRUE(view.pages().empty());
    EXPECT_EQ(savedLayout(), Layout {});
    EXPECT_TRUE(view.pageControl()->isHidden());
}

TEST_F(TiloraViewTest, closeBoxAsksBeforeRemoving)
{
    auto& view = showGridOfSizes({ 3 });
    holdItem("a1");
    driver().touchUp(TestDriver::screenPoint(*item("a1")));
    auto removed = item("a1");
    driver().tap(*removed->closeButton());
    // Pressing No leaves the page unchanged; the same close box then gets a second tap.
    ASSERT_TRUE(driver().pressAlertButton("No"));
    EXPECT_EQ(layoutOf(view).front(), (Identifiers { "a0", "a1", "a2" }));

    driver().tap(*removed->closeButton());
    ASSERT_TRUE(driver().pressAlertButton("Yes"));
    EXPECT_EQ(layoutOf(view).front(), (Identifiers { "a0", "a2" }));
    // The layout already lacks a1 while its removal animation still runs.
    EXPECT_TRUE(removed->isAnimating()) << "the gap closes while the item still shrinks";
    driver().advance(TiloraView::layoutDuration);
    // After layoutDuration, a2 has moved into slot 1 and its alpha has reached zero.
    EXPECT_EQ(item("a2")->center(), view.slotFrame(0, 1).center()) << "jiggling in the freed slot";
    EXPECT_DOUBLE_EQ(removed->alpha(), 0.0);
    view.endEditing();
    EXPECT_EQ(savedLayout(), (Layout { { "a0", "a2" } }));
}

TEST_F(TiloraViewTest, holdingAtAnEdgeTurnsThePageAndTheSameSlotThereIsAMove)
{
    auto& view = showGridOfSizes({ 2 });
    holdItem("a0");
    // A move to x = 5 near the left edge on the first page arms no turn, since there is no page to
    // the left.
    driver().touchMove(gridPoint(40, 100));
    driver().touchMove(gridPoint(5, 100));
    EXPECT_FALSE(view.isPageTurnPending()) << "nothing lies left of the first page";

    // Editing added an empty second page, so the right edge has a page to turn to.
    driver().touchMove(gridPoint(315, 100));
    EXPECT_TRUE(view.isPageTurnPending());
    // The turn fires after pageTurnInterval, and the scroll then needs its animation time to reach
    // offset 320.
    driver().advance(TiloraView::pageTurnInterval);
    driver().advance(ScrollView::scrollAnimationDuration);
    EXPECT_EQ(view.pagesScrollView()->contentOffset(), QPointF(320, 0));
    EXPECT_EQ(view.pageControl()->currentPage(), 1);

    // The first slot of the second page: the same index the item had on the first.
    driver().touchMove(slotPoint(0));
    EXPECT_EQ(layoutOf(view), (Layout { { "a1" }, { "a0" } }));
    driver().touchUp(slotPoint(0));
    view.endEditing();
    EXPECT_EQ(savedLayout(), (Layout { { "a1" }, { "a0" } }));
}

TEST_F(TiloraViewTest, rightEdgeMakesNewPagesOnlyUpToSeven)
{
    // Six pages plus the one added for editing make seven, the cap.
    auto& view = showGridOfSizes({ 1, 1, 1, 1, 1, 1 });
    holdItem("a0");
    ASSERT_EQ(view.pages().size(), 7u);
    for (int turn = 0; turn < 8; ++turn) {
        // The y value alternates by one point, so back-to-back moves differ.
        driver().touchMove(gridPoint(315, 100 + turn % 2));
        driver().advance(TiloraView::pageTurnInterval);
        driver().advance(ScrollView::scrollAnimationDuration);
    }
    // Eight turns make no eighth page; the offset stops at the seventh page, 6 × 320, and the
    // dots, capped at six, stop at index 5.
    EXPECT_EQ(view.pages().size(), 7u);
    EXPECT_EQ(view.pagesScrollView()->contentOffset(), QPointF(6 * 320, 0)) << "the last page turns no further";
    EXPECT_EQ(view.pageControl()->currentPage(), 5) << "the dots stop at the sixth";
    driver().touchUp(gridPoint(315, 100));
}

TEST_F(TiloraViewTest, aPageTurnAfterTheDropTurnsWithNothingToCarry)
{
    auto& view = showGridOfSizes({ 2 });
    holdItem("a1");
    driver().touchMove(gridPoint(315, 100));
    // The drop comes halfway through the page-turn interval.
    driver().advance(TiloraView::pageTurnInterval / 2);
    driver().touchUp(gridPoint(315, 100));
    EXPECT_FALSE(view.draggingItem());
    auto dropped = item("a1")->center();
    // The turn still fires after the drop, but nothing is carried across.
    driver().advance(TiloraView::pageTurnInterval);
    driver().advance(ScrollView::scrollAnimationDuration);
    EXPECT_EQ(view.pagesScrollView()->contentOffset(), QPointF(320, 0));
    EXPECT_EQ(item("a1")->center(), dropped) << "the dropped item stays where it was put down";
}

TEST_F(TiloraViewTest, failedWriteOfTheListIsLoggedAndShown)
{
    auto& view = showGridOfSizes({ 1 });
    // A folder where the list should be: the atomic rename cannot replace it.
    ASSERT_TRUE(FileSystem::createDirectory(FileSystem::join(hiddenVaultListPath(), "in-the-way")));
    holdItem("a0");
    driver().touchUp(TestDriver::screenPoint(*item("a0")));
    // Only the stderr output of endEditing is captured.
    testing::internal::CaptureStderr();
    view.endEditing();
    auto log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Shared property list not written"), std::string::npos) << log;
    auto alert = driver().visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Your App Vault could not be saved. The home screen keeps its icons as they were.");
    // The delegate is told editing ended even though saving failed.
    EXPECT_EQ(delegate->ended, 1);
}

TEST_F(TiloraViewTest, pageDotsShowAtMostSixPagesCentred)
{
    TiloraPageControl dots(QRectF(0, 0, 320, 30));
    struct Case {
        const char* name;
        int pages;
        int current;
        int shownPages;
        bool hidden;
        int shownCurrent;
    };
    // setCurrentPage clamps to the last page: 3 pages with current 7 give 2. A count of seven is
    // ignored, so six stays and 6 clamps to 5. Going down to two pages pulls current 5 to 1.
    const Case cases[] = {
        { "one page hides", 1, 0, 1, true, 0 },
        { "two pages", 2, 1, 2, false, 1 },
        { "current page past the end", 3, 7, 3, false, 2 },
        { "six pages", 6, 5, 6, false, 5 },
        { "seven pages: ignored", 7, 6, 6, false, 5 },
        { "fewer pages pull the current page down", 2, 5, 2, false, 1 },
    };
    for (auto& c : cases) {
        dots.setNumberOfPages(c.pages);
        dots.setCurrentPage(c.current);
        EXPECT_EQ(dots.numberOfPages(), c.shownPages) << c.name;
        EXPECT_EQ(dots.isHidden(), c.hidden) << c.name;
        EXPECT_EQ(dots.currentPage(), c.shownCurrent) << c.name;
    }
    dots.setNumberOfPages(2);
    // Two 7-point dots start 17 apart and span 24 points, centred in 320: (320 − 24) / 2 = 148.
    EXPECT_EQ(dots.dotRect(0), QRectF(148, 12, 7, 7));
    EXPECT_EQ(dots.dotRect(1), QRectF(165, 12, 7, 7));
}

TEST_F(TiloraViewTest, tappingTheDotsTurnsThePage)
{
    auto& view = showGridOfSizes({ 1, 1, 1 });
    auto& dots = *view.pageControl();
    // A tap right of the dots turns one page forward, and a tap on the left turns one back.
    driver().tapAt(TestDriver::screenPoint(dots, QPointF(300, 15)));
    EXPECT_EQ(dots.currentPage(), 1);
    EXPECT_EQ(view.pagesScrollView()->contentOffset(), QPointF(320, 0));
    driver().tapAt(TestDriver::screenPoint(dots, QPointF(20, 15)));
    EXPECT_EQ(view.pagesScrollView()->contentOffset(), QPointF(0, 0));
}

TEST_F(TiloraViewTest, liftingTwiceAnimatesOnce)
{
    showGridOfSizes({ 1 });
    auto& lifted = *item("a0");
    // A second setDragging(true) on an item already lifted starts no animation.
    lifted.setDragging(true);
    driver().advance(TiloraItem::liftDuration + 0.05);
    lifted.setDragging(true);
    EXPECT_FALSE(lifted.isAnimating());
    // Putting it down animates, but the transform already reads as the identity.
    lifted.setDragging(false);
    EXPECT_TRUE(lifted.isAnimating());
    EXPECT_EQ(lifted.transform(), QTransform());
}
