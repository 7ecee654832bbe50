/*
 * Exercises View through the UiTest fixture: the subview list and its ordering calls, ownership
 * between superview and subviews, the geometry tying frame, bounds, center and transform together,
 * point and rect conversion up the tree, autoresizing masks, deferred layout and the window hooks.
 * Each test builds a small tree of shared views whose tags or frames make the expected outcome
 * readable by hand. Layout tests turn the run loop with RunLoop::processEvents to see when
 * deferred work runs.
 */
#include "UiTestFixture.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <cmath>
#include "tests/support/RowNames.h"

namespace {

// Tags in subview order, index 0 first; the ordering test reads index 0 as the backmost view,
// since sendSubviewToBack puts its view there.
std::vector<int> tagsOf(const View& view)
{
    std::vector<int> tags;
    for (auto& subview : view.subviews())
        tags.push_back(subview->tag());
    return tags;
}

// A 10 x 10 frame at the origin by default, enough where only order and tag matter.
std::shared_ptr<View> tagged(int tag, QRectF frame = { 0, 0, 10, 10 })
{
    auto view = std::make_shared<View>(frame);
    view->setTag(tag);
    return view;
}

// Overrides layoutSubviews without calling the base, so a layout pass does nothing but increment
// layouts; the layout test compares counts taken before and after run loop turns.
class CountingLayoutView : public View {
public:
    using View::View;
    void layoutSubviews() override { ++layouts; }
    int layouts { 0 };
};

// Logs each tree hook by name in call order; willMoveToWindow with a null window is logged as
// "willLeaveWindow" so joining and leaving a window can be told apart.
class TreeHookView : public View {
public:
    using View::View;
    std::vector<std::string> events;

protected:
    void willMoveToWindow(Window* window) override { events.push_back(window ? "willMoveToWindow" : "willLeaveWindow"); }
    void didMoveToWindow() override { events.push_back("didMoveToWindow"); }
    void didMoveToSuperview() override { events.push_back("didMoveToSuperview"); }
};

}

TEST_F(UiTest, subviewsKeepTheirOrderThroughInsertMoveAndRemove)
{
    auto parent = std::make_shared<View>(QRectF(0, 0, 100, 100));
    auto a = tagged(1), b = tagged(2), c = tagged(3), d = tagged(4);
    parent->addSubview(a);
    parent->addSubview(b);
    // Index 0 is the back, so c goes behind a and b.
    parent->insertSubview(c, 0);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int> { 3, 1, 2 }));
    parent->insertSubviewAbove(d, c.get());
    EXPECT_EQ(tagsOf(*parent), (std::vector<int> { 3, 4, 1, 2 }));
    // The front is the end of the list: c leaves index 0 and is appended.
    parent->bringSubviewToFront(c.get());
    EXPECT_EQ(tagsOf(*parent), (std::vector<int> { 4, 1, 2, 3 }));
    parent->sendSubviewToBack(b.get());
    EXPECT_EQ(tagsOf(*parent), (std::vector<int> { 2, 4, 1, 3 }));
    // b is first taken out of [2, 4, 1, 3], leaving [4, 1, 3], then placed directly before c: [4,
    // 1, 2, 3].
    parent->insertSubviewBelow(b, c.get());
    EXPECT_EQ(tagsOf(*parent), (std::vector<int> { 4, 1, 2, 3 }));
    parent->addSubview(a); // re-adding moves it to the front
    EXPECT_EQ(tagsOf(*parent), (std::vector<int> { 4, 2, 3, 1 }));

    auto other = std::make_shared<View>();
    other->addSubview(b); // moving to another superview takes it out of the first
    EXPECT_EQ(tagsOf(*parent), (std::vector<int> { 4, 3, 1 }));
    EXPECT_EQ(b->superview(), other);

    c->removeFromSuperview();
    EXPECT_EQ(tagsOf(*parent), (std::vector<int> { 4, 1 }));
    EXPECT_EQ(c->superview(), nullptr);
    EXPECT_EQ(parent->viewWithTag(1), a);
    EXPECT_EQ(parent->viewWithTag(3), nullptr);
}

TEST_F(UiTest, aViewCannotBecomeItsOwnAncestor)
{
    auto parent = std::make_shared<View>();
    auto child = std::make_shared<View>();
    parent->addSubview(child);
    // Adding the parent under its own child and adding a view to itself would each make a cycle;
    // both are ignored and the existing parent-child link stays.
    child->addSubview(parent);
    child->addSubview(child);
    EXPECT_TRUE(child->subviews().empty());
    EXPECT_EQ(parent->superview(), nullptr);
}

TEST_F(UiTest, superviewOwnsSubviewsAndTheBackLinkDiesWithIt)
{
    std::weak_ptr<View> weakChild;
    auto survivor = std::make_shared<View>();
    {
        auto parent = std::make_shared<View>();
        auto child = std::make_shared<View>();
        weakChild = child;
        parent->addSubview(child);
        parent->addSubview(survivor);
    }
    // The only strong reference left was the parent's subview list, so the child goes with it.
    EXPECT_TRUE(weakChild.expired()) << "the superview was the last owner";
    // survivor outlives the parent because the test holds it; both its shared and its raw back
    // link must be cleared when the parent dies.
    EXPECT_EQ(survivor->superview(), nullptr);
    EXPECT_EQ(survivor->superviewPointer(), nullptr);
}

TEST_F(UiTest, removingTheLastReferenceFromInsideRemoveFromSuperviewIsSafe)
{
    auto parent = std::make_shared<View>();
    std::weak_ptr<View> weak;
    {
        auto child = std::make_shared<View>();
        weak = child;
        parent->addSubview(child);
    }
    // After the block the parent holds the only owning reference; lock() adds a temporary one that
    // lasts to the end of this statement, so the child stays alive while removeFromSuperview runs
    // and is destroyed right after.
    weak.lock()->removeFromSuperview();
    EXPECT_TRUE(weak.expired());
}

TEST_F(UiTest, frameBoundsAndCenterStayConsistentUnderTransform)
{
    // center = (10 + 100 / 2, 20 + 50 / 2) = (60, 45); bounds keep the size with origin zero.
    auto view = std::make_shared<View>(QRectF(10, 20, 100, 50));
    EXPECT_EQ(view->center(), QPointF(60, 45));
    EXPECT_EQ(view->bounds(), QRectF(0, 0, 100, 50));
    // Doubling about (60, 45) gives 200 x 100 with origin (60 - 100, 45 - 50) = (-40, -5).
    view->setTransform(QTransform::fromScale(2, 2));
    EXPECT_EQ(view->frame(), QRectF(-40, -5, 200, 100)) << "scaled about the center";
    EXPECT_EQ(view->bounds(), QRectF(0, 0, 100, 50)) << "the bounds do not change";
    // A quarter turn swaps the extents to 50 x 100 around the same center: origin (60 - 25, 45 -
    // 50) = (35, -5); fuzzyEqual absorbs rounding from the rotation.
    view->setTransform(QTransform().rotate(90));
    EXPECT_TRUE(fuzzyEqual(view->frame(), QRectF(35, -5, 50, 100)));
    view->setFrame(QRectF(0, 0, 10, 10)); // with a transform only the center moves
    EXPECT_EQ(view->center(), QPointF(5, 5));
    EXPECT_EQ(view->bounds().size(), QSizeF(100, 50));
}

TEST_F(UiTest, pointsConvertThroughOffsetsBoundsOriginsAndTransforms)
{
    auto outer = std::make_shared<View>(QRectF(10, 10, 200, 200));
    auto inner = std::make_shared<View>(QRectF(20, 30, 50, 50));
    outer->addSubview(inner);
    window->addSubview(outer);
    // With nullptr the result is in the outermost coordinates: (10 + 20, 10 + 30) = (30, 40).
    EXPECT_EQ(inner->convertPointToView(QPointF(0, 0), nullptr), QPointF(30, 40));
    EXPECT_EQ(inner->convertPointFromView(QPointF(30, 40), nullptr), QPointF(0, 0));
    outer->setBounds(QRectF(0, 100, 200, 200)); // scrolled down by 100
    // Within outer the frame is already in outer's bounds coordinates, so scrolling leaves (20,
    // 30).
    EXPECT_EQ(inner->convertPointToView(QPointF(0, 0), outer.get()), QPointF(20, 30));
    // The bounds origin is subtracted on the way up: y = 10 + 30 - 100 = -60, while x stays 30.
    EXPECT_EQ(inner->convertPointToView(QPointF(0, 0), nullptr), QPointF(30, -60));
    // Scaling about inner's center (45, 55) in outer takes its (0, 0) corner from 25 to 50 points
    // away on each axis: (45 - 50, 55 - 50) = (-5, 5).
    inner->setTransform(QTransform::fromScale(2, 2));
    QPointF corner = inner->convertPointToView(QPointF(0, 0), outer.get());
    EXPECT_DOUBLE_EQ(corner.x(), -5);
    EXPECT_DOUBLE_EQ(corner.y(), 5);
    // Up the tree that corner becomes (-5 + 10, 5 + 10 - 100) = (5, -85), and the 50 x 50 bounds
    // map to 100 x 100.
    QRectF inWindow = inner->convertRectToView(inner->bounds(), nullptr);
    EXPECT_TRUE(fuzzyEqual(inWindow, QRectF(5, -85, 100, 100)));
}

// One row of the autoresizing table: a row name for the test's label, Autoresizing flags OR-ed
// together, and the child's frame expected after the parent grows.
struct AutoresizeCase {
    const char* name;
    unsigned mask;
    QRectF expected;
};

class AutoresizeTest : public UiTest, public ::testing::WithParamInterface<AutoresizeCase> { };

TEST_P(AutoresizeTest, childFollowsItsMaskWhenTheSuperviewGrows)
{
    // A 100 x 100 parent with a 20-point margin all round its 60 x 60 child grows to 200 x 160.
    auto parent = std::make_shared<View>(QRectF(0, 0, 100, 100));
    auto child = std::make_shared<View>(QRectF(20, 20, 60, 60));
    child->setAutoresizingMask(GetParam().mask);
    parent->addSubview(child);
    // Width grows by 100 and height by 60; the mask decides which margins and which extents absorb
    // that change.
    parent->setFrame(QRectF(0, 0, 200, 160));
    EXPECT_TRUE(fuzzyEqual(child->frame(), GetParam().expected)) << GetParam().name;
}

// Traced rows: a flexible left margin takes all 100 (x = 120); two flexible margins share it, 50
// each (x = 70); a flexible left margin and width split it in proportion to 20 and 60, so 25 and
// 75, giving x = 45 and width 135.
INSTANTIATE_TEST_SUITE_P(Masks, AutoresizeTest,
    ::testing::Values(AutoresizeCase { "fixed", AutoresizingNone, { 20, 20, 60, 60 } },
        AutoresizeCase { "flexible width and height", AutoresizingFlexibleWidth | AutoresizingFlexibleHeight, { 20, 20, 160, 120 } },
        AutoresizeCase { "flexible left margin", AutoresizingFlexibleLeftMargin, { 120, 20, 60, 60 } },
        AutoresizeCase { "flexible right and bottom margins", AutoresizingFlexibleRightMargin | AutoresizingFlexibleBottomMargin, { 20, 20, 60, 60 } },
        AutoresizeCase { "flexible top margin", AutoresizingFlexibleTopMargin, { 20, 80, 60, 60 } },
        AutoresizeCase { "centred: both margins share the change", AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin, { 70, 20, 60, 60 } },
        AutoresizeCase { "width and left margin in proportion", AutoresizingFlexibleLeftMargin | AutoresizingFlexibleWidth, { 45, 20, 135, 60 } }),
    RowNames());

TEST_F(UiTest, layoutRequestsAreDeferredAndCoalescedIntoOnePass)
{
    auto view = std::make_shared<CountingLayoutView>(QRectF(0, 0, 50, 50));
    // Settles whatever layout the new view asked for, so the count starts from a view with nothing
    // pending.
    view->layoutIfNeeded();
    int before = view->layouts;
    // Two requests and the resize below all mark the same pending layout, which one run loop turn
    // is expected to run once.
    view->setNeedsLayout();
    view->setNeedsLayout();
    view->setFrame(QRectF(0, 0, 80, 80)); // a size change asks again
    EXPECT_EQ(view->layouts, before) << "nothing runs until the run loop turns";
    RunLoop::processEvents();
    EXPECT_EQ(view->layouts, before + 1);
    // A second turn finds nothing pending and runs no pass.
    RunLoop::processEvents();
    EXPECT_EQ(view->layouts, before + 1);
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, before + 2) << "layoutIfNeeded runs the pending layout at once";
    view->setFrame(QRectF(10, 10, 80, 80));
    EXPECT_FALSE(view->needsLayout()) << "moving without resizing needs no layout";
}

TEST_F(UiTest, windowHooksReachEveryViewOfAMovedSubtree)
{
    auto parent = std::make_shared<View>();
    auto child = std::make_shared<TreeHookView>();
    parent->addSubview(child);
    // Neither view is in a window yet, so only the superview hook fires.
    EXPECT_EQ(child->events, (std::vector<std::string> { "didMoveToSuperview" }));
    child->events.clear();
    // Adding an ancestor to the window reaches the child as well, the will-hook before the
    // did-hook.
    window->addSubview(parent);
    EXPECT_EQ(child->events, (std::vector<std::string> { "willMoveToWindow", "didMoveToWindow" }));
    EXPECT_EQ(child->window(), window);
    child->events.clear();
    // Leaving calls willMoveToWindow with null, logged as willLeaveWindow, and didMoveToWindow
    // still follows.
    parent->removeFromSuperview();
    EXPECT_EQ(child->events, (std::vector<std::string> { "willLeaveWindow", "didMoveToWindow" }));
    EXPECT_EQ(child->window(), nullptr);
}
