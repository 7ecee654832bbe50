/*
 * Checks how the scroll view turns timed touches from the test driver into scrolling: slow drags
 * that track the finger, flicks that decelerate, bouncing at the top, paging, holding back and
 * cancelling touches meant for content, and animated offset changes. The fixture puts a 320×400
 * scroll view over content 2000 points high into the window and attaches a recording delegate.
 * That delegate counts scroll callbacks and writes the other callbacks down in order, so tests can
 * compare exact sequences. slowDrag produces releases with no speed, and addRecordingButton places
 * content inside the scroll view whose touch events a test can compare with the scroll view's
 * behaviour.
 */
#include "UiTestFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"

namespace {

// didScroll fires on every move, so it is only counted; the other callbacks are kept as strings in
// the order they came.
class RecordingScrollDelegate : public ScrollViewDelegate {
public:
    std::vector<std::string> events;
    int scrolls { 0 };
    void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
    void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("willBeginDragging"); }
    // The deceleration flag goes into the text, so a sequence comparison can tell a slow release
    // from a flick.
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override { events.push_back(decelerate ? "didEndDragging decelerating" : "didEndDragging"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { events.push_back("didEndScrollingAnimation"); }
};

class ScrollViewTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // 2000 points of content in a 400-point view leaves offsets from 0 to 1600, the range the
        // flick test checks against.
        scroll = std::make_shared<ScrollView>(QRectF(0, 0, 320, 400));
        scroll->setContentSize(QSizeF(320, 2000));
        delegate = std::make_shared<RecordingScrollDelegate>();
        scroll->setDelegate(delegate);
        window->addSubview(scroll);
    }

    // Moves in 10-point steps and rests before lifting, so nothing is flicked.
    void slowDrag(QPointF from, QPointF to)
    {
        // The number of steps is the distance divided by 10, rounded. For example, (100,300) to
        // (100,150) is 150 points, giving 15 moves of 10 points each, 0.05 apart. A zero distance
        // gives 0 steps, and the loop then never divides by it.
        int steps = int(std::round(std::hypot(to.x() - from.x(), to.y() - from.y()) / 10));
        driver().touchDown(from);
        for (int i = 1; i <= steps; ++i) {
            driver().advance(0.05);
            driver().touchMove(from + (to - from) * (double(i) / steps));
        }
        driver().advance(0.2);
        driver().touchUp(to);
    }

    // A button across the scroll view's width at y 100–200 that notes its touch events.
    void addRecordingButton(std::vector<std::string>& events)
    {
        // Spans y 100 to 200 of the content, so touches at y 150 or 180 land on it while the
        // offset is 0.
        auto button = std::make_shared<Button>(QRectF(0, 100, 320, 100));
        scroll->addSubview(button);
        // The events vector is captured by reference, so each event goes straight into the
        // caller's vector.
        button->addTarget(ControlEventTouchDown, [&events](Control&) { events.push_back("down"); });
        button->addTarget(ControlEventTouchUpInside, [&events](Control&) { events.push_back("up"); });
        button->addTarget(ControlEventTouchCancel, [&events](Control&) { events.push_back("cancel"); });
    }

    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<RecordingScrollDelegate> delegate;
};

}

TEST_F(ScrollViewTest, aSlowDragMovesTheContentWithTheFinger)
{
    slowDrag(QPointF(100, 300), QPointF(100, 150));
    // The finger moves up 150 points, so the offset grows, since content follows the finger
    // upward.
    EXPECT_NEAR(scroll->contentOffset().y(), 140, 1e-6) << "150 points less the 10 before the drag began";
    EXPECT_GT(delegate->scrolls, 5);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "willBeginDragging", "didEndDragging" }));
    EXPECT_FALSE(scroll->isDragging());
}

TEST_F(ScrollViewTest, aFlickDeceleratesToRestInsideTheContent)
{
    // 300 points in six quick moves leaves speed at the release, unlike slowDrag.
    driver().drag(QPointF(100, 350), QPointF(100, 50), 6, 0.1);
    EXPECT_TRUE(scroll->isDecelerating());
    double afterRelease = scroll->contentOffset().y();
    driver().advance(0.2);
    EXPECT_GT(scroll->contentOffset().y(), afterRelease) << "it keeps moving";
    driver().advance(10);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(delegate->events.back(), "didEndDecelerating");
    // Together with the next check, the offset must come to rest within 0 to 1600, which is the
    // content height minus the view height.
    EXPECT_GE(scroll->contentOffset().y(), 0);
    EXPECT_LE(scroll->contentOffset().y(), 1600);
}

TEST_F(ScrollViewTest, pullingPastTheTopBouncesHalfWayAndSpringsBack)
{
    // A 110-point pull downward at the top. The first 10 points do not count, as in the slow-drag
    // test, and half of the remaining 100 gives -50.
    slowDrag(QPointF(100, 100), QPointF(100, 210));
    EXPECT_NEAR(scroll->contentOffset().y(), -50, 1e-6);
    driver().advance(1);
    EXPECT_EQ(scroll->contentOffset().y(), 0);
    // With bouncing off, the same pull leaves the offset pinned at 0.
    scroll->setBounces(false);
    slowDrag(QPointF(100, 100), QPointF(100, 210));
    EXPECT_EQ(scroll->contentOffset().y(), 0);
}

TEST_F(ScrollViewTest, pagingSettlesOnANeighbourPageAfterAFlickOrBackAfterASlowDrag)
{
    // Three pages of 320 points, so the valid resting offsets are 0, 320 and 640.
    scroll->setContentSize(QSizeF(960, 400));
    scroll->setPagingEnabled(true);
    // A slow 100-point drag is less than half of a 320-point page, so the view settles back on
    // page 0.
    slowDrag(QPointF(300, 200), QPointF(200, 200));
    driver().advance(1);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0)) << "a slow drag short of half a page goes back";
    // The same 100 points as a quick flick moves to the next page.
    driver().drag(QPointF(300, 200), QPointF(200, 200), 4, 0.05);
    driver().advance(1);
    EXPECT_EQ(scroll->contentOffset(), QPointF(320, 0));
    EXPECT_EQ(delegate->events.back(), "didEndDecelerating");
    // Two flicks in a row, each 200 points, would go beyond the third page if the offset were not
    // held at 640.
    driver().drag(QPointF(300, 200), QPointF(100, 200), 4, 0.05);
    driver().drag(QPointF(300, 200), QPointF(100, 200), 4, 0.05);
    driver().advance(1);
    EXPECT_EQ(scroll->contentOffset(), QPointF(640, 0)) << "never past the last page";
}

TEST_F(ScrollViewTest, contentTouchesAreDelayedAndCancelledByADrag)
{
    std::vector<std::string> events;
    addRecordingButton(events);

    // A tap quick enough to end before the delay delivers both down and up to the button at the
    // release.
    driver().tapAt(QPointF(100, 150));
    EXPECT_EQ(events, (std::vector<std::string> { "down", "up" })) << "a quick tap reaches the content at the end";

    events.clear();
    driver().touchDown(QPointF(100, 150));
    EXPECT_TRUE(events.empty()) << "held back while it may become a drag";
    driver().advance(ScrollView::contentTouchDelay);
    EXPECT_EQ(events, (std::vector<std::string> { "down" }));
    // The 50-point move comes after the button already had its down event, so the touch becomes a
    // drag.
    driver().touchMove(QPointF(100, 100));
    driver().touchUp(QPointF(100, 100));
    EXPECT_EQ(events, (std::vector<std::string> { "down", "cancel" })) << "the drag cancels the content's touch";

    events.clear();
    // With neither delaying nor cancelling, the button gets down at once and keeps the touch
    // through a slow 30-point drag.
    scroll->setCanCancelContentTouches(false);
    scroll->setDelaysContentTouches(false);
    driver().drag(QPointF(100, 150), QPointF(100, 120), 4, 0.4);
    EXPECT_EQ(events.front(), "down");
    EXPECT_EQ(std::count(events.begin(), events.end(), "cancel"), 0);
}

TEST_F(ScrollViewTest, aTouchThatMovesBeforeTheDelayIsADragTheContentNeverSees)
{
    std::vector<std::string> events;
    addRecordingButton(events);

    struct Case {
        const char* name;
        bool cancellable;
        double holdBeforeMoving;
        std::vector<std::string> contentSees;
        bool scrolls;
    };
    // Every case moves 60 points up in four 15-point steps, 0.02 apart, after holding for either 0
    // or twice the delay. A move before the delay means the content never sees the touch. After
    // the delay, cancellable content gets down and then cancel while the view scrolls; content
    // that keeps its touches gets down and up, and nothing scrolls.
    const Case cases[] {
        { "flick, cancellable content", true, 0, {}, true },
        { "flick, content that keeps its touches", false, 0, {}, true },
        { "held, then dragged, cancellable content", true, 2 * ScrollView::contentTouchDelay, { "down", "cancel" }, true },
        { "held, then dragged, content that keeps its touches", false, 2 * ScrollView::contentTouchDelay, { "down", "up" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the offset here, and advancing the clock after each check, makes every case
        // start at rest at the top, so no deceleration from the case before leaks in.
        scroll->setContentOffset(QPointF(0, 0));
        scroll->setCanCancelContentTouches(c.cancellable);
        events.clear();
        driver().touchDown(QPointF(100, 180));
        driver().advance(c.holdBeforeMoving);
        for (int step = 1; step <= 4; ++step) {
            driver().advance(0.02);
            driver().touchMove(QPointF(100, 180 - 15 * step));
        }
        // 120 is 180 less the 60 points moved, the last point the finger reached.
        driver().touchUp(QPointF(100, 120));
        EXPECT_EQ(events, c.contentSees);
        EXPECT_EQ(scroll->contentOffset().y() > 0, c.scrolls) << scroll->contentOffset().y();
        driver().advance(5);
    }
}

TEST_F(ScrollViewTest, animatedOffsetChangesReportTheirEnd)
{
    // An animated change leaves the offset where it was until the driver's clock moves on.
    scroll->setContentOffset(QPointF(0, 500), true);
    EXPECT_EQ(scroll->contentOffset().y(), 0);
    driver().advance(ScrollView::scrollAnimationDuration + 0.05);
    EXPECT_EQ(scroll->contentOffset().y(), 500);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "didEndScrollingAnimation" }));
    // The rect's bottom edge is at 1950 and the view is 400 high, so the smallest scroll that
    // shows it is 1950 − 400 = 1550, and with no animation it applies at once.
    scroll->scrollRectToVisible(QRectF(0, 1900, 10, 50), false);
    EXPECT_EQ(scroll->contentOffset().y(), 1550);
}
