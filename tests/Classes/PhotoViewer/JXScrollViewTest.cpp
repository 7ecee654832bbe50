/*
 * Exercises JXScrollView, a paging view that keeps a ring of three slots around a centre page and
 * moves, zooms and turns pages by changing the centre page's edge insets. A Pages object is both
 * data source and delegate. It serves fixed natural sizes as plain views, reused when the view
 * queues one and tagged with their index, and it records each delegate call as a string. Real
 * touches go through TestDriver onto a 320 x 480 view in a window, and time is advanced to run the
 * release, glide, zoom and turn animations. The pure helpers resist, easedProgress and
 * squareTouchEdges are also called directly with worked numbers.
 */
#include "Classes/PhotoViewer/JXScrollView.h"

#include "platform/ui/TestDriver.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Pages of given natural sizes, plain views, and a delegate that writes down what it hears.
class Pages : public JXScrollViewDataSource, public JXScrollViewDelegate {
public:
    // Natural page sizes; their index is the page index.
    std::vector<QSizeF> sizes;
    std::vector<std::string> heard;
    bool allowsZoom { true };
    // Counts page requests. Tests reset it to see how many pages a change of centre makes.
    int made { 0 };

    int numberOfPagesInScrollView(JXScrollView&) override { return int(sizes.size()); }
    std::shared_ptr<View> scrollViewPageAtIndex(JXScrollView& scrollView, int index) override
    {
        ++made;
        // Takes a page the view has queued for reuse if there is one, and tags it with its index
        // so tests can tell pages apart.
        auto page = scrollView.dequeueReusablePage();
        if (!page)
            page = std::make_shared<View>();
        page->setTag(index);
        return page;
    }
    QSizeF scrollViewSizeOfPageAtIndex(JXScrollView&, int index) override { return sizes.at(size_t(index)); }

    void scrollViewDidMoveToPageAtIndex(JXScrollView&, int index) override { heard.push_back("move " + std::to_string(index)); }
    void scrollViewWillBeginDragging(JXScrollView&) override { heard.push_back("drag"); }
    void scrollViewDidEndDecelerating(JXScrollView&) override { heard.push_back("end"); }
    // Lets tests refuse zooming, as a page whose picture has not come yet would.
    bool scrollViewShouldZoom(JXScrollView&) override { return allowsZoom; }
    void scrollViewDidBeginZooming(JXScrollView&) override { heard.push_back("zoom"); }
    void scrollViewDidEndZooming(JXScrollView&) override { heard.push_back("unzoom"); }
    void scrollViewTapped(JXScrollView&, Touch&) override { heard.push_back("tap"); }
    void scrollViewWillRotate(JXScrollView&, int orientation) override { heard.push_back("will rotate " + std::to_string(orientation)); }
    void scrollViewDidRotate(JXScrollView&) override { heard.push_back("did rotate"); }

    bool heardAny(const std::string& what) const { return std::find(heard.begin(), heard.end(), what) != heard.end(); }
};

class JXScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        scrollView = std::make_shared<JXScrollView>(QRectF(0, 0, 320, 480));
        window->addSubview(scrollView);
    }

    // The delegate and data source are set before the centre index, then pending work and layout
    // run. The record of calls is cleared so tests see only the calls they cause.
    void show(std::vector<QSizeF> sizes, int center = 0)
    {
        pages->sizes = std::move(sizes);
        scrollView->setDelegate(pages);
        scrollView->setDataSource(pages);
        scrollView->setCenterPageIndex(center);
        driver.runPending();
        scrollView->layoutIfNeeded();
        pages->heard.clear();
    }

    // The view's own points are screen points here: the window fills the screen.
    void dragBy(const QPointF& from, const QPointF& by, int steps = 4)
    {
        driver.touchDown(from);
        for (int step = 1; step <= steps; ++step) {
            driver.advance(0.01);
            driver.touchMove(from + by * (double(step) / steps));
        }
        driver.touchUp(from + by);
    }

    void doubleTapAt(const QPointF& point)
    {
        driver.tapAt(point);
        // The taps are 0.1 s apart, close enough for the second to count as a double tap.
        driver.advance(0.1);
        driver.tapAt(point);
    }

    TestDriver driver;
    std::shared_ptr<Window> window;
    std::shared_ptr<JXScrollView> scrollView;
    std::shared_ptr<Pages> pages { std::make_shared<Pages>() };
};

// Twice the view's 320 x 480, so a page fitted to the view is scaled by one half.
const QSizeF kScreenSized(640, 960);

TEST_F(JXScrollViewTest, fittedFramesScalePicturesToTheViewAndCentreThem)
{
    struct Case {
        QSizeF natural;
        QRectF fitted;
    };
    // Fitting scales the natural size by the smaller of 320/width and 480/height and centres the
    // result. For example, 100 x 50 scales by 3.2 to 320 x 160 at y 160, 50 x 100 scales by 4.8 to
    // 240 x 480 at x 40, and 10 x 10 scales by 32 to 320 x 320 at y 80. A zero width or height
    // fills the whole view.
    const Case cases[] = {
        { QSizeF(0, 0), QRectF(0, 0, 320, 480) },
        { QSizeF(100, 0), QRectF(0, 0, 320, 480) },
        { QSizeF(100, 50), QRectF(0, 160, 320, 160) },
        { QSizeF(50, 100), QRectF(40, 0, 240, 480) },
        { QSizeF(640, 960), QRectF(0, 0, 320, 480) },
        { QSizeF(10, 10), QRectF(0, 80, 320, 320) },
    };
    std::vector<QSizeF> sizes;
    for (const auto& c : cases)
        sizes.push_back(c.natural);
    show(sizes);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(scrollView->frameOfPageAtIndex(int(i)), cases[i].fitted) << cases[i].natural.width() << " x " << cases[i].natural.height();
    // The centre page is page 0, the zero-size one, framed as the whole view.
    EXPECT_EQ(scrollView->centerPage()->frame(), QRectF(0, 0, 320, 480));
}

TEST_F(JXScrollViewTest, ringSlotsWrapAroundTheCentreAndFarPagesReload)
{
    show(std::vector<QSizeF>(5, kScreenSized), 2);
    // The ring as it stands after moving from 0 to 2 (a reload: the centre takes the last slot).
    const int centreSlot = scrollView->arrayIndexForPageIndex(2, 2);
    // Slots count forward from the centre's slot modulo 3: the next page takes the slot after it,
    // the previous page the one after that. Pages further away, or outside 0..4, have no slot.
    EXPECT_EQ(scrollView->arrayIndexForPageIndex(3, 2), (centreSlot + 1) % 3);
    EXPECT_EQ(scrollView->arrayIndexForPageIndex(1, 2), (centreSlot + 2) % 3);
    for (int far : { 0, 4, -1, 5 })
        EXPECT_EQ(scrollView->arrayIndexForPageIndex(far, 2), -1) << far;
    EXPECT_EQ(scrollView->arrayIndexForPageIndex(5, 4), -1) << "past the last page";

    auto centre = scrollView->pageAtIndex(2);
    auto next = scrollView->pageAtIndex(3);
    ASSERT_TRUE(centre && next);
    // Neighbours sit one page width plus 40 points of spacing away: 320 + 40 = 360.
    EXPECT_EQ(next->frame().x(), 360) << "one page width and the spacing over";
    EXPECT_EQ(scrollView->pageAtIndex(1)->frame().x(), -360);

    pages->made = 0;
    // Moving one page keeps the two pages the old and new rings share and asks the data source
    // only for page 4.
    scrollView->setCenterPageIndex(3);
    scrollView->layoutIfNeeded();
    EXPECT_EQ(scrollView->pageAtIndex(3), next) << "a one-page move keeps the pages";
    EXPECT_EQ(scrollView->pageAtIndex(2), centre);
    EXPECT_FALSE(scrollView->pageAtIndex(1));
    EXPECT_EQ(pages->made, 1) << "only the new neighbour is made";

    pages->made = 0;
    // From 3 to 0 the whole ring is rebuilt. Page 0 has no previous page, so only pages 0 and 1
    // are made.
    scrollView->setCenterPageIndex(0);
    scrollView->layoutIfNeeded();
    EXPECT_EQ(pages->made, 2) << "two or more away reloads every page";
    EXPECT_EQ(scrollView->pageAtIndex(0)->tag(), 0);
    EXPECT_EQ(scrollView->pageAtIndex(1)->tag(), 1);
    // Each change of centre is reported once, in order.
    EXPECT_EQ(pages->heard, (std::vector<std::string> { "move 3", "move 0" }));
}

TEST_F(JXScrollViewTest, withoutPagesOrDataSourceNothingIsShown)
{
    // With no data source set, reloading and layout add no subviews.
    scrollView->reloadData();
    scrollView->layoutIfNeeded();
    EXPECT_TRUE(scrollView->subviews().empty());
    // With no pages, there is no centre page and page 0 has no slot.
    show({});
    EXPECT_FALSE(scrollView->centerPage());
    EXPECT_EQ(scrollView->arrayIndexForPageIndex(0, 0), -1);
}

TEST_F(JXScrollViewTest, resistanceClosesAShrinkingPartOfTheGap)
{
    struct Case {
        double current, proposed, limit, expected;
    };
    // resist adds (proposed - current) x (1 - |proposed|/limit) x 0.15 to current. For 10 towards
    // 100 with limit 320 that is 10 + 90 x 0.6875 x 0.15 = 19.28125. From 0, a proposed value at
    // or past the limit gives 0, and a limit of zero or below returns current unchanged.
    const Case cases[] = {
        { 0, 100, 320, 100 * (1 - 100.0 / 320) * 0.15 },
        { 0, -100, 320, -100 * (1 - 100.0 / 320) * 0.15 },
        { 10, 100, 320, 10 + 90 * (1 - 100.0 / 320) * 0.15 },
        { 0, 320, 320, 0 },
        { 0, 500, 320, 0 },
        { 7, 100, 0, 7 },
        { 7, 100, -5, 7 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(JXScrollView::resist(c.current, c.proposed, c.limit), c.expected)
            << c.current << " " << c.proposed << " " << c.limit;
}

TEST_F(JXScrollViewTest, releaseTargetsAndTheirDurations)
{
    struct Case {
        const char* name;
        int center;
        EdgeInsets edges;
        EdgeInsets change;
        double duration;
    };
    // Edges are top, left, bottom, right. The change is what the release animation adds to the
    // edges: 0.4 s when it goes to another page, 0.3 s otherwise. A 100-point move left flicks on
    // by the remaining 260 of 320 + 40, while a 30-point move snaps back. At the first or last
    // page an outward flick springs back instead. A zoomed flick brings the nearer edge to 360:
    // with the right edge at -80, the change is -280.
    const Case cases[] = {
        { "pinched goes back to fit", 1, { 10, 20, -10, -20 }, { -10, -20, 10, 20 }, 0.3 },
        { "flick to the next page", 1, { 0, -100, 0, -100 }, { 0, -260, 0, -260 }, 0.4 },
        { "flick to the previous page", 1, { 0, 100, 0, 100 }, { 0, 260, 0, 260 }, 0.4 },
        { "short drag snaps back", 1, { 0, 30, 0, 30 }, { 0, -30, 0, -30 }, 0.3 },
        { "first page does not flick back", 0, { 0, 100, 0, 100 }, { 0, -100, 0, -100 }, 0.3 },
        { "last page does not flick on", 2, { 0, -100, 0, -100 }, { 0, 100, 0, 100 }, 0.3 },
        { "zoomed flick lands the nearer edge", 1, { 0, -400, 0, -80 }, { 0, -280, 0, -280 }, 0.4 },
        { "zoomed flick back lands the nearer edge", 1, { 0, 80, 0, 400 }, { 0, 280, 0, 280 }, 0.4 },
        { "pulled down springs up", 1, { 50, 0, 50, 0 }, { -50, 0, -50, 0 }, 0.3 },
        { "pulled up springs down", 1, { -40, 0, -40, 0 }, { 40, 0, 40, 0 }, 0.3 },
        { "at rest stays", 1, {}, {}, 0.3 },
    };
    show(std::vector<QSizeF>(3, kScreenSized));
    for (const auto& c : cases) {
        scrollView->setCenterPageIndex(c.center);
        scrollView->setPageEdges(c.edges);
        EXPECT_EQ(scrollView->pageEdgesForAnimation(), c.change) << c.name;
        EXPECT_DOUBLE_EQ(scrollView->releaseAnimationDuration(), c.duration) << c.name;
    }
}

TEST_F(JXScrollViewTest, easingIsACubicEaseOut)
{
    // easedProgress(t, duration) is 1 - (1 - t/duration)^3, clamped to 0..1. At half of 0.3 s that
    // gives 1 - 0.125 = 0.875.
    EXPECT_EQ(JXScrollView::easedProgress(0, 0.3), 0);
    EXPECT_EQ(JXScrollView::easedProgress(-1, 0.3), 0);
    EXPECT_DOUBLE_EQ(JXScrollView::easedProgress(0.15, 0.3), 0.875);
    EXPECT_DOUBLE_EQ(JXScrollView::easedProgress(0.1, 0.4), 1 - std::pow(0.75, 3));
    EXPECT_EQ(JXScrollView::easedProgress(0.3, 0.3), 1);
    EXPECT_EQ(JXScrollView::easedProgress(5, 0.3), 1);
}

TEST_F(JXScrollViewTest, draggingTheFirstPageRightMeetsResistanceAndSnapsBack)
{
    show(std::vector<QSizeF>(3, kScreenSized));
    // On page 0 a rightward drag pulls past the first page, so the 100-point move is resisted.
    driver.touchDown({ 100, 240 });
    driver.touchMove({ 200, 240 });
    const double first = 100 * (1 - 100.0 / 320) * 0.15;
    EXPECT_DOUBLE_EQ(scrollView->pageEdges().left, first);
    EXPECT_DOUBLE_EQ(scrollView->pageEdges().right, first);
    driver.touchMove({ 420, 240 }); // the finger's target a full page width away
    // At the 320-point limit resist adds nothing, so the edges keep their earlier value.
    EXPECT_DOUBLE_EQ(scrollView->pageEdges().left, first) << "no further once a page width away";
    driver.touchUp({ 420, 240 });

    EXPECT_TRUE(scrollView->isAnimating());
    // Halfway through the 0.3 s snap back the eased progress is 0.875, leaving an eighth of the
    // pull.
    driver.advance(0.15);
    EXPECT_NEAR(scrollView->pageEdges().left, first * (1 - 0.875), 1e-9) << "eased out";
    driver.advance(0.2);
    EXPECT_FALSE(scrollView->isAnimating());
    EXPECT_EQ(scrollView->pageEdges(), EdgeInsets {});
    // Drag and end are heard, but no move, since the centre stayed at page 0.
    EXPECT_EQ(scrollView->centerPageIndex(), 0);
    EXPECT_EQ(pages->heard, (std::vector<std::string> { "drag", "end" }));
}

TEST_F(JXScrollViewTest, aFlickMovesToTheNextPageWhenTheAnimationEnds)
{
    show(std::vector<QSizeF>(3, kScreenSized), 1);
    auto next = scrollView->pageAtIndex(2);
    // On the middle of three pages, a 100-point flick left is not resisted and is released
    // straight away.
    dragBy({ 250, 240 }, { -100, 0 });
    EXPECT_EQ(scrollView->pageEdges().left, -100);
    // The centre index changes only when the 0.4 s animation ends: it is still 1 at 0.35 s and
    // becomes 2 by 0.45 s.
    driver.advance(0.35);
    EXPECT_EQ(scrollView->centerPageIndex(), 1);
    driver.advance(0.1);
    EXPECT_EQ(scrollView->centerPageIndex(), 2);
    EXPECT_EQ(scrollView->pageEdges(), EdgeInsets {}) << "the new centre sits where it slid to";
    EXPECT_EQ(scrollView->centerPage(), next);
    EXPECT_EQ(pages->heard, (std::vector<std::string> { "drag", "end", "move 2" }));
}

TEST_F(JXScrollViewTest, pinchZoomsAboutTheFingersUpToTheCap)
{
    show({ kScreenSized });
    driver.touchDown({ 150, 240 });
    driver.touchDown({ 170, 240 }, 1);
    driver.touchMove({ 180, 240 }, 1); // the first move sets the distance to compare with
    EXPECT_EQ(scrollView->pageEdges(), EdgeInsets {});
    driver.touchMove({ 250, 240 }, 1); // 30 -> 100 points apart
    EXPECT_NEAR(scrollView->zoomScale(), 100.0 / 30, 0.01);
    EXPECT_TRUE(scrollView->zooming());
    EXPECT_TRUE(scrollView->isZooming());
    driver.touchMove({ 310, 240 }, 1); // 160 apart: over five times, capped
    EXPECT_DOUBLE_EQ(scrollView->zoomScale(), 4);
    const EdgeInsets capped = scrollView->pageEdges();
    // The capped edges are the ones squareEdgesUsingZoomScale gives for scale 4 about (160, 240).
    EXPECT_EQ(capped, scrollView->squareEdgesUsingZoomScale(4, { 160, 240 }));
    driver.touchUp({ 310, 240 }, 1);
    driver.touchUp({ 150, 240 });
    // A scale above 1 is not sprung back once the fingers lift.
    driver.advance(1);
    EXPECT_DOUBLE_EQ(scrollView->zoomScale(), 4) << "a zoomed page stays zoomed";
    EXPECT_EQ(pages->heard.front(), "drag");
    EXPECT_TRUE(pages->heardAny("zoom"));
}

TEST_F(JXScrollViewTest, pinchBelowFitHidesTheNeighboursAndSpringsBack)
{
    show(std::vector<QSizeF>(3, kScreenSized), 1);
    driver.touchDown({ 100, 240 });
    driver.touchDown({ 220, 240 }, 1);
    // Fingers at 100 and 220: this move sets a reference distance of 100 points, and the next one
    // asks for 80, a scale of 0.8.
    driver.touchMove({ 200, 240 }, 1);
    driver.touchMove({ 180, 240 }, 1);
    EXPECT_LT(scrollView->zoomScale(), 1);
    EXPECT_GT(scrollView->zoomScale(), 0.9) << "shrinking meets resistance";
    EXPECT_TRUE(scrollView->isPinched());
    // While the centre page is pinched below fit, both neighbours are hidden.
    EXPECT_TRUE(scrollView->pageAtIndex(0)->isHidden());
    EXPECT_TRUE(scrollView->pageAtIndex(2)->isHidden());
    driver.touchUp({ 180, 240 }, 1);
    EXPECT_TRUE(scrollView->isAnimating()) << "one finger left on a pinched page: it springs back";
    driver.touchUp({ 100, 240 });
    driver.advance(0.35);
    EXPECT_EQ(scrollView->pageEdges(), EdgeInsets {});
    EXPECT_FALSE(scrollView->pageAtIndex(0)->isHidden());
    EXPECT_TRUE(pages->heardAny("unzoom"));
}

TEST_F(JXScrollViewTest, pinchEdgeCasesLeaveThePageAsItIs)
{
    show({ kScreenSized });
    // Two fingers on one point: no distance to compare, the scale stays.
    driver.touchDown({ 160, 240 });
    driver.touchDown({ 160, 240 }, 1);
    driver.touchMove({ 160, 240 }, 1);
    EXPECT_EQ(scrollView->pageEdges(), EdgeInsets {});
    driver.touchMove({ 200, 240 }, 1);
    // Only finiteness is checked after moving away from a zero reference distance.
    EXPECT_TRUE(std::isfinite(scrollView->zoomScale()));
    driver.touchUp({ 200, 240 }, 1);
    driver.touchUp({ 160, 240 });
    // Resets the view before the next case.
    scrollView->cancelTouches();
    scrollView->setPageEdges({});

    // A page that may not zoom yet (its picture has not come) ignores the pinch.
    pages->allowsZoom = false;
    driver.touchDown({ 150, 240 });
    driver.touchDown({ 170, 240 }, 1);
    driver.touchMove({ 190, 240 }, 1);
    driver.touchMove({ 230, 240 }, 1);
    EXPECT_EQ(scrollView->pageEdges(), EdgeInsets {});
    driver.touchUp({ 230, 240 }, 1);
    driver.touchUp({ 150, 240 });

    // With zooming off two fingers hold the page still.
    pages->allowsZoom = true;
    scrollView->setZoomEnabled(false);
    driver.touchDown({ 150, 240 });
    driver.touchDown({ 170, 240 }, 1);
    driver.touchMove({ 190, 240 }, 1);
    driver.touchMove({ 230, 240 }, 1);
    EXPECT_EQ(scrollView->pageEdges(), EdgeInsets {});
}

TEST_F(JXScrollViewTest, squareEdgesKeepThePointUnderTheAnchor)
{
    show({ kScreenSized });
    // squareTouchEdges returns these edges unchanged.
    EXPECT_EQ(JXScrollView::squareTouchEdges({ 1, 2, 3, 4 }), (EdgeInsets { 1, 2, 3, 4 }));
    // At scale 2 the 320 x 480 page grows by 320 x 480, shared out by where the anchor lies. About
    // the middle (160, 240) the growth is even: top -240, left -160. About (0, 0) it all goes
    // right and down. About (80, 120) a quarter goes up and left: -120 and -80. Scale 1 changes
    // nothing.
    EXPECT_EQ(scrollView->squareEdgesUsingZoomScale(2, { 160, 240 }), (EdgeInsets { -240, -160, 240, 160 }));
    EXPECT_EQ(scrollView->squareEdgesUsingZoomScale(2, { 0, 0 }), (EdgeInsets { 0, 0, 480, 320 }));
    EXPECT_EQ(scrollView->squareEdgesUsingZoomScale(2, { 80, 120 }), (EdgeInsets { -120, -80, 360, 240 }));
    EXPECT_EQ(scrollView->squareEdgesUsingZoomScale(1, { 80, 120 }), EdgeInsets {});
    // From a zoomed state the anchor keeps its place in the stretched picture.
    scrollView->setPageEdges({ -240, -160, 240, 160 });
    // The edges already hold a 640 x 960 picture; scale 4 makes it 1280 x 1920 about the same
    // middle, so left is -480 and top -720.
    EXPECT_EQ(scrollView->squareEdgesUsingZoomScale(4, { 160, 240 }), (EdgeInsets { -720, -480, 720, 480 }));
}

TEST_F(JXScrollViewTest, doubleTapZoomsInAboutTheFingerAndBackToFit)
{
    show({ kScreenSized });
    doubleTapAt({ 100, 200 });
    EXPECT_TRUE(scrollView->isAnimating());
    driver.advance(0.5); // apart enough that the next tap starts a new double tap
    // The double-tap target is 4/1.3 of the fitted scale, with the zoomed width rounded down to
    // whole points: floor(984.6) = 984, and 984/320 = 3.075.
    const double scale = std::floor(320 * (4.0 / 1.3)) / 320;
    EXPECT_DOUBLE_EQ(scrollView->zoomScale(), scale);
    // Keeping the tapped x of 100 in place moves the left edge out by 100 x scale - 100.
    EXPECT_NEAR(-scrollView->pageEdges().left, 100 * scale - 100, 1) << "the tapped point stays under the finger";
    EXPECT_TRUE(scrollView->isZooming());

    doubleTapAt({ 100, 200 });
    driver.advance(0.35);
    EXPECT_EQ(scrollView->pageEdges(), EdgeInsets {});
    EXPECT_FALSE(scrollView->isZooming());
    driver.advance(1);
    EXPECT_FALSE(pages->heardAny("tap")) << "the second tap swallows the first one's single tap";

    // A lone tap is reported only after the view has waited for a second tap: not at 0.18 s, but
    // by 0.22 s.
    driver.tapAt({ 100, 200 });
    driver.advance(0.18);
    EXPECT_FALSE(pages->heardAny("tap"));
    driver.advance(0.04);
    EXPECT_TRUE(pages->heardAny("tap"));
}

TEST_F(JXScrollViewTest, animatedZoomGoesToItsTargetFromAnyScale)
{
    show({ kScreenSized });
    scrollView->setZoomScale(3, false);
    EXPECT_DOUBLE_EQ(scrollView->zoomScale(), 3);
    scrollView->setZoomScale(2, true);
    driver.advance(0.3);
    EXPECT_DOUBLE_EQ(scrollView->zoomScale(), 2);
    EXPECT_EQ(scrollView->pageEdges(), (EdgeInsets { -240, -160, 240, 160 }));
    // 4.5 is above the pinch cap of 4, so the call leaves scale 2 in place.
    scrollView->setZoomScale(4.5, true);
    driver.advance(0.3);
    EXPECT_DOUBLE_EQ(scrollView->zoomScale(), 2) << "over the maximum: nothing";
}

TEST_F(JXScrollViewTest, aDiagonalReleaseOfAZoomedPictureGlidesAndSlowsDown)
{
    show({ kScreenSized });
    scrollView->setZoomScale(2, false);
    dragBy({ 160, 240 }, { 40, 40 });
    EXPECT_TRUE(scrollView->isDecelerating());
    // Each of the four steps moved 10 points each way, so the glide starts at 1.5 times the last
    // step.
    EXPECT_EQ(scrollView->inertiaSpeed(), QPointF(15, 15)) << "the last move's speed, increased";
    const double left = scrollView->pageEdges().left;
    // Each 25 ms tick multiplies the speed by 0.9 and then moves the edges by it. The first tick
    // moves 13.5 points, and after two ticks the speed is 15 x 0.81.
    driver.advance(0.025);
    EXPECT_DOUBLE_EQ(scrollView->pageEdges().left, left + 15 * 0.9);
    driver.advance(0.025);
    EXPECT_DOUBLE_EQ(scrollView->inertiaSpeed().x(), 15 * 0.9 * 0.9);
    // After three seconds the glide has died out, and any overshoot past the picture's edge has
    // sprung back.
    driver.advance(3);
    EXPECT_FALSE(scrollView->isDecelerating());
    EXPECT_EQ(scrollView->inertiaSpeed(), QPointF());
    EXPECT_TRUE(pages->heardAny("end"));
    EXPECT_FALSE(scrollView->isPulled()) << "a glide past the edge springs back";

    // A finger down stops a glide where it is; lifting it again starts nothing.
    dragBy({ 160, 240 }, { -40, -40 });
    ASSERT_TRUE(scrollView->isDecelerating());
    // Touching down mid-glide stops it where it is.
    driver.touchDown({ 160, 240 });
    EXPECT_FALSE(scrollView->isDecelerating());
    const EdgeInsets stopped = scrollView->pageEdges();
    driver.touchUp({ 160, 240 });
    EXPECT_FALSE(scrollView->isDecelerating());
    driver.advance(0.1);
    EXPECT_EQ(scrollView->pageEdges(), stopped);
}

TEST_F(JXScrollViewTest, aHorizontalPanOfAZoomedPictureDoesNotGlide)
{
    show({ kScreenSized });
    scrollView->setZoomScale(2, false);
    // A purely horizontal pan shifts the left and right edges of the scale-2 zoom by 40 (-160 + 40
    // = -120 and 160 + 40 = 200) and starts no glide.
    dragBy({ 160, 240 }, { 40, 0 });
    EXPECT_FALSE(scrollView->isDecelerating());
    EXPECT_EQ(scrollView->pageEdges(), (EdgeInsets { -240, -120, 240, 200 }));
}

TEST_F(JXScrollViewTest, cancellingTouchesPutsThePageBackAtOnce)
{
    show(std::vector<QSizeF>(3, kScreenSized), 1);
    driver.touchDown({ 250, 240 });
    // On the middle page, a 50-point drag left is not resisted.
    driver.touchMove({ 200, 240 });
    EXPECT_EQ(scrollView->pageEdges().left, -50);
    // Cancelling restores the edges without animating and ends the drag.
    driver.touchCancel();
    EXPECT_EQ(scrollView->pageEdges(), EdgeInsets {});
    EXPECT_FALSE(scrollView->isAnimating());
    EXPECT_FALSE(scrollView->isDragging());

    // A pinch cut short ends zooming too.
    driver.touchDown({ 150, 240 });
    driver.touchDown({ 170, 240 }, 1);
    driver.touchMove({ 190, 240 }, 1);
    driver.touchMove({ 230, 240 }, 1);
    ASSERT_TRUE(scrollView->isZooming());
    driver.touchCancel();
    EXPECT_EQ(scrollView->pageEdges(), EdgeInsets {});
    EXPECT_FALSE(scrollView->isZooming());
    EXPECT_TRUE(pages->heardAny("unzoom"));
    // Cancelling also forgets both tracked fingers.
    EXPECT_EQ(scrollView->touchCount(), 0u);
}

}

TEST_F(JXScrollViewTest, itsOwnTurningSwapsThePageSizesTurnsThePageAndFlipsTheEnds)
{
    // Three 400 x 300 pages, which fit a 320 x 480 page as 320 x 240.
    show({ { 400, 300 }, { 400, 300 }, { 400, 300 } }, 0);
    const double wide = 320.0 * 400 / 300; // fitted to a 480 x 320 page
    struct Case {
        const char* name;
        int orientation;
        QSizeF fitted;
        double degrees;
        bool flickedTowardsTheStart; // on the first page, the left edge pulled 70 points
    };
    // Orientations 3 and 4 are the landscapes and swap the fitted size. In 2 and 4 the pages run
    // the other way on screen, so pulling page 0's left edge by 70 points counts as a flick. Face
    // up, 5, shows the page as portrait does.
    const Case cases[] = {
        { "landscape 3", 3, { wide, 320 }, 90, false },
        { "upside down", 2, { 320, 240 }, 180, true },
        { "landscape 4", 4, { wide, 320 }, 270, true },
        { "face up", 5, { 320, 240 }, 0, false },
        { "portrait", 1, { 320, 240 }, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pages->heard.clear();
        scrollView->setOrientation(c.orientation);
        EXPECT_EQ(pages->heard, (std::vector<std::string> { "will rotate " + std::to_string(c.orientation) }));
        // did rotate comes only after the kBounceDuration turn animation has ended.
        driver.advance(JXScrollView::kBounceDuration / 2);
        EXPECT_FALSE(pages->heardAny("did rotate")) << "inside the animation";
        driver.advance(JXScrollView::kBounceDuration);
        EXPECT_TRUE(pages->heardAny("did rotate"));
        EXPECT_EQ(scrollView->orientation(), c.orientation);
        EXPECT_TRUE(std::abs(scrollView->frameOfPageAtIndex(0).width() - c.fitted.width()) < 0.01);
        EXPECT_TRUE(std::abs(scrollView->frameOfPageAtIndex(0).height() - c.fitted.height()) < 0.01);
        const QTransform turn = scrollView->centerPage()->transform();
        // The turn angle is read from the page's transform and mapped into 0..360.
        const double degrees = std::fmod(std::atan2(turn.m12(), turn.m11()) * 180 / M_PI + 360, 360);
        EXPECT_NEAR(degrees, c.degrees, 0.01);
        scrollView->setPageEdges({ 0, 70, 0, 70 });
        EXPECT_EQ(scrollView->isFlicked(), c.flickedTowardsTheStart);
        scrollView->setPageEdges({});
    }

    // 0 and 7 are refused, and 1 is already the orientation, so none of them notifies the delegate
    // or changes the orientation.
    for (int refused : { 0, 7, 1 }) {
        pages->heard.clear();
        scrollView->setOrientation(refused);
        driver.advance(1.0);
        EXPECT_TRUE(pages->heard.empty()) << refused;
        EXPECT_EQ(scrollView->orientation(), 1);
    }
}

TEST_F(JXScrollViewTest, aNewSizeKeepsAZoomedPictureAboutTheMiddleAndPutsAnyOtherPageBack)
{
    show({ kScreenSized, kScreenSized });
    struct Case {
        const char* name;
        std::function<void()> before;
        double zoom; // after the change; 1 = fitted
        QPointF middle; // where the middle of the view lies on the zoomed picture, in fractions
        bool fingerDown;
    };
    // The part of the picture under the view's middle is kept. At scale 2 about (100, 150) the
    // picture starts at (-100, -150), so the old middle (160, 240) lies 260 of 640 across and 390
    // of 960 down. At scale 3 about (200, 300) it lies at 560 of 960 and 840 of 1440.
    const Case cases[] = {
        { "zoomed at rest", [&] { scrollView->setZoomScale(2, { 100, 150 }, false); }, 2, { 260.0 / 640, 390.0 / 960 }, false },
        { "zooming: lands on its target first", [&] {
             scrollView->setZoomScale(3, { 200, 300 }, true);
             driver.advance(0.1);
         },
            3, { 560.0 / 960, 840.0 / 1440 }, false },
        { "a drag under way ends", [&] {
             driver.touchDown({ 250, 240 });
             driver.touchMove({ 200, 240 });
         },
            1, {}, true },
    };
    // The fraction of the centre page's frame that lies under the middle of the view's bounds.
    auto middleOnPicture = [&] {
        const QRectF picture = scrollView->centerPage()->frame();
        const QPointF middle = scrollView->bounds().center();
        return QPointF((middle.x() - picture.x()) / picture.width(), (middle.y() - picture.y()) / picture.height());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the 320 x 480 frame with the edges cleared.
        scrollView->setFrame(QRectF(0, 0, 320, 480));
        scrollView->setPageEdges({});
        scrollView->layoutIfNeeded();
        c.before();
        scrollView->layoutIfNeeded();

        // Width and height swap; straight after layout, no animation or drag may still be under
        // way.
        scrollView->setFrame(QRectF(0, 0, 480, 320));
        scrollView->layoutIfNeeded();
        EXPECT_FALSE(scrollView->isAnimating());
        EXPECT_FALSE(scrollView->isDragging());
        EXPECT_NEAR(scrollView->zoomScale(), c.zoom, 0.01);
        if (c.zoom > 1) {
            EXPECT_NEAR(middleOnPicture().x(), c.middle.x(), 1e-6);
            EXPECT_NEAR(middleOnPicture().y(), c.middle.y(), 1e-6);
            EXPECT_FALSE(scrollView->isPulled()) << "the zoomed page covers the view";
        } else {
            EXPECT_EQ(scrollView->pageEdges(), EdgeInsets {});
            EXPECT_TRUE(fuzzyEqual(scrollView->centerPage()->frame(), scrollView->frameOfPageAtIndex(0)));
        }
        // The finger from the drag case is still down and is lifted here.
        if (c.fingerDown)
            driver.touchUp({ 200, 240 });
        driver.advance(1);
        // None of the cases leaves page 0.
        EXPECT_EQ(scrollView->centerPageIndex(), 0);
    }
}
