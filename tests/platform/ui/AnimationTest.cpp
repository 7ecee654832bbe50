/*
 * Checks view animation timing through the driver's clock: block animations and begin/commit
 * animations, delays and did-stop callbacks, interruption with and without starting from the
 * current state, timing curves and transform interpolation, disabled or zero-length animations,
 * and a completion that releases its own view. Each test reads the model value, which changes at
 * once, against the presentation value, which moves only as driver().advance steps time forward.
 */
#include "UiTestFixture.h"

#include "platform/core/Clock.h"
#include "platform/ui/View.h"

TEST_F(UiTest, blockAnimationSetsModelAtOnceDrawsInBetweenAndCompletesOnce)
{
    auto view = std::make_shared<View>(QRectF(0, 0, 100, 100));
    window->addSubview(view);
    std::vector<bool> completions;
    // Linear over 1 s, so at 0.5 s alpha 1 to 0 draws at 0.5 and x 0 to 100 draws at 50.
    View::animateWithDuration(1.0, 0, AnimationOptionCurveLinear, [&] {
        view->setAlpha(0);
        view->setFrame(QRectF(100, 0, 100, 100));
    }, [&](bool finished) { completions.push_back(finished); });

    EXPECT_EQ(view->alpha(), 0) << "the model value is set at once";
    EXPECT_EQ(view->frame(), QRectF(100, 0, 100, 100));
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 1.0);
    driver().advance(0.5);
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-9);
    EXPECT_NEAR(view->presentationFrame().x(), 50, 1e-9);
    EXPECT_TRUE(completions.empty());
    driver().advance(0.5);
    EXPECT_EQ(completions, std::vector<bool> { true });
    EXPECT_EQ(view->presentationAlpha(), 0);
    EXPECT_FALSE(view->isAnimating());
    // Advancing well past the end must not call the completion a second time.
    driver().advance(5);
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(UiTest, beginCommitAnimationWithDelayReportsDidStopWithItsIdAndContext)
{
    auto view = std::make_shared<View>(QRectF(0, 0, 10, 10));
    std::vector<std::string> stops;
    // The context value is handed back to the did-stop callback; with a 0.6 s delay and 0.4 s
    // duration the animation ends at exactly 1.0 s, so it is still held at 0.99 s and stops on the
    // last 0.01 s.
    View::beginAnimations("fade", Value("context"));
    View::setAnimationDuration(0.4);
    View::setAnimationDelay(0.6);
    View::setAnimationDidStopCallback([&](const std::string& id, bool finished, const Value& context) {
        stops.push_back(id + (finished ? " finished " : " stopped ") + (context.asString() ? *context.asString() : std::string()));
    });
    view->setAlpha(0.02);
    View::commitAnimations();
    driver().advance(0.5);
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 1.0) << "still in its delay";
    driver().advance(0.49);
    EXPECT_TRUE(stops.empty());
    driver().advance(0.01);
    EXPECT_EQ(stops, std::vector<std::string> { "fade finished context" });
}

TEST_F(UiTest, anInterruptedAnimationFinishesWithFalseAndTheNewOneStartsWhereAsked)
{
    auto view = std::make_shared<View>(QRectF(0, 0, 10, 10));
    std::vector<bool> first;
    // Centre x goes from 5 to 105 over 1 s, so half way it draws at 55.
    View::animateWithDuration(1.0, 0, AnimationOptionCurveLinear, [&] { view->setCenter(QPointF(105, 5)); },
        [&](bool finished) { first.push_back(finished); });
    driver().advance(0.5);
    ASSERT_NEAR(view->presentationCenter().x(), 55, 1e-9);

    // From the current state: the new animation starts at the drawn 55, not at the model 105.
    View::animateWithDuration(1.0, 0, AnimationOptionCurveLinear | AnimationOptionBeginFromCurrentState,
        [&] { view->setCenter(QPointF(5, 5)); });
    // From the drawn 55 towards 5 over 1 s: after 0.5 s, 55 + (5 - 55) * 0.5 = 30, and the
    // interrupted first animation has reported false.
    EXPECT_NEAR(view->presentationCenter().x(), 55, 1e-9);
    driver().advance(0.5);
    EXPECT_NEAR(view->presentationCenter().x(), 30, 1e-9);
    EXPECT_EQ(first, std::vector<bool> { false });

    // Without it: from the previous model value (5), jumping back.
    View::animateWithDuration(1.0, 0, AnimationOptionCurveLinear, [&] { view->setCenter(QPointF(205, 5)); });
    EXPECT_NEAR(view->presentationCenter().x(), 5, 1e-9);

    // A change outside any block jumps and cancels.
    view->setCenter(QPointF(0, 0));
    EXPECT_EQ(view->presentationCenter(), QPointF(0, 0));
}

TEST_F(UiTest, easeInOutIsSlowAtTheEndsAndTransformsRotateThroughTheShortWay)
{
    EXPECT_LT(ViewAnimation::curveValue(AnimationCurve::EaseInOut, 0.1), 0.1);
    EXPECT_NEAR(ViewAnimation::curveValue(AnimationCurve::EaseInOut, 0.5), 0.5, 1e-3);
    EXPECT_GT(ViewAnimation::curveValue(AnimationCurve::EaseInOut, 0.9), 0.9);
    EXPECT_LT(ViewAnimation::curveValue(AnimationCurve::EaseIn, 0.5), 0.5);
    EXPECT_GT(ViewAnimation::curveValue(AnimationCurve::EaseOut, 0.5), 0.5);

    // Rotating 0 to 90 degrees at one half gives 45 degrees, cos and sin of pi/4 near 0.707;
    // blending the matrix entries would give m11 of 0.5 and shrink the drawing.
    auto mid = std::get<QTransform>(ViewAnimation::interpolate(QTransform(), QTransform().rotate(90), 0.5));
    EXPECT_NEAR(mid.m11(), std::cos(M_PI / 4), 1e-9) << "a half rotation keeps its scale";
    EXPECT_NEAR(mid.m12(), std::sin(M_PI / 4), 1e-9);
    // A scale from 1 to 3 at one half draws at 2.
    auto half = std::get<QTransform>(ViewAnimation::interpolate(QTransform(), QTransform::fromScale(3, 3), 0.5));
    EXPECT_NEAR(half.m11(), 2, 1e-9);
}

TEST_F(UiTest, disabledAnimationsAndZeroDurationsApplyAtOnce)
{
    auto view = std::make_shared<View>(QRectF(0, 0, 10, 10));
    bool done = false;
    // A zero duration sets the drawn value at once, but the completion only runs once the clock is
    // advanced, even by 0.
    View::animateWithDuration(0, [&] { view->setAlpha(0.5); }, [&](bool) { done = true; });
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.5);
    View::setAnimationsEnabled(false);
    // With animations turned off, a 1 s animation applies its value at once.
    View::animateWithDuration(1, [&] { view->setAlpha(0.2); });
    View::setAnimationsEnabled(true);
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.2);
    driver().advance(0);
    EXPECT_TRUE(done);
}

TEST_F(UiTest, completionMayReleaseTheAnimatedView)
{
    std::weak_ptr<View> weak;
    bool called = false;
    {
        auto view = std::make_shared<View>(QRectF(0, 0, 10, 10));
        window->addSubview(view);
        weak = view;
        // The completion holds only a weak pointer, so when it removes the view from the window
        // the last owner is gone and the view is freed during the completion.
        View::animateWithDuration(0.3, [&] { view->setAlpha(0); }, [&, weak](bool) {
            called = true;
            if (auto v = weak.lock())
                v->removeFromSuperview();
        });
    }
    driver().advance(0.3);
    EXPECT_TRUE(called);
    EXPECT_TRUE(weak.expired());
}
