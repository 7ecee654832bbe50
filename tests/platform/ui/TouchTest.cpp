/*
 * Drives touches through the test driver and checks which view, control, controller or gesture
 * recognizer receives them, and in what order. RecordingView logs each touch phase and the tap
 * count at began, and it can hand each phase on to View's own handling so the touch climbs the
 * responder chain. RecordingController logs what reaches a controller, and ButtonRecorder logs
 * each button control event. The tests cover hit testing, control tracking, the responder chain,
 * tap counting, tap and long-press recognizers, window levels and multi-touch.
 */
#include "UiTestFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "tests/support/RowNames.h"

namespace {

// Records the touches it gets, and can pass them on up the responder chain.
class RecordingView : public View {
public:
    using View::View;
    std::vector<std::string> events;
    std::vector<int> tapCounts;
    // When true, each phase also goes to View's handler, which passes it up the responder chain;
    // the controller test depends on this.
    bool forward { false };

    void touchesBegan(const TouchSet& touches, const Event& event) override
    {
        events.push_back("began");
        // Records the tap count of one touch from the set, so successive taps can be compared.
        tapCounts.push_back(touches.anyObject()->tapCount());
        if (forward)
            View::touchesBegan(touches, event);
    }
    void touchesMoved(const TouchSet& touches, const Event& event) override
    {
        events.push_back("moved");
        if (forward)
            View::touchesMoved(touches, event);
    }
    void touchesEnded(const TouchSet& touches, const Event& event) override
    {
        events.push_back("ended");
        if (forward)
            View::touchesEnded(touches, event);
    }
    void touchesCancelled(const TouchSet& touches, const Event& event) override
    {
        events.push_back("cancelled");
        if (forward)
            View::touchesCancelled(touches, event);
    }
};

// Overrides only touchesEnded, the one phase checked once a child forwards its touches.
class RecordingController : public ViewController {
public:
    std::vector<std::string> events;
    void touchesEnded(const TouchSet&, const Event&) override { events.push_back("ended"); }
};

// Counts six control events per button, keyed by event value. Events that never fired read back as
// 0 through the map's operator[].
struct ButtonRecorder {
    std::map<unsigned, int> counts;
    void attach(Button& button)
    {
        for (unsigned event : { ControlEventTouchDown, ControlEventTouchUpInside, ControlEventTouchUpOutside, ControlEventTouchCancel,
                 ControlEventTouchDragExit, ControlEventTouchDragEnter })
            button.addTarget(event, [this, event](Control&) { ++counts[event]; });
    }
};

}

TEST_F(UiTest, tapOnAButtonSendsTouchUpInsideOnce)
{
    auto button = std::make_shared<Button>(QRectF(50, 50, 100, 40));
    button->setTitle("Go", ControlStateNormal);
    window->addSubview(button);
    ButtonRecorder recorder;
    recorder.attach(*button);
    // The tap is one touch down and up on the button. It must give one TouchDown, one
    // TouchUpInside, no TouchUpOutside, and leave the button unhighlighted.
    driver().tap(*button);
    EXPECT_EQ(recorder.counts[ControlEventTouchDown], 1);
    EXPECT_EQ(recorder.counts[ControlEventTouchUpInside], 1);
    EXPECT_EQ(recorder.counts[ControlEventTouchUpOutside], 0);
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(UiTest, aTouchThatLeavesTheButtonEndsOutside)
{
    auto button = std::make_shared<Button>(QRectF(10, 300, 60, 40));
    window->addSubview(button);
    ButtonRecorder recorder;
    recorder.attach(*button);
    QPointF start = TestDriver::screenPoint(*button);
    driver().touchDown(start);
    EXPECT_TRUE(button->isHighlighted());
    driver().touchMove(start + QPointF(40, 0)); // still within the tracking slop
    EXPECT_TRUE(button->isHighlighted());
    // Moving to (300, 100) leaves the button and its slop, so the highlight goes and TouchDragExit
    // fires once.
    driver().touchMove(QPointF(300, 100));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(recorder.counts[ControlEventTouchDragExit], 1);
    // Released outside, the touch ends with TouchUpOutside and no TouchUpInside.
    driver().touchUp(QPointF(300, 100));
    EXPECT_EQ(recorder.counts[ControlEventTouchUpInside], 0);
    EXPECT_EQ(recorder.counts[ControlEventTouchUpOutside], 1);
}

TEST_F(UiTest, anActionMayDestroyItsButton)
{
    auto holder = std::make_shared<View>(QRectF(0, 0, 320, 480));
    window->addSubview(holder);
    std::weak_ptr<Button> weak;
    {
        auto button = std::make_shared<Button>(QRectF(0, 0, 100, 100));
        holder->addSubview(button);
        weak = button;
        // The action removes the holder from the window and resets the test's pointer to it. Once
        // the block ends, the test keeps only a weak reference to the button, so the button is
        // expected to be destroyed from inside its own action.
        button->addTarget(ControlEventTouchUpInside, [&](Control&) { holder->removeFromSuperview(), holder.reset(); });
    }
    driver().tapAt(QPointF(50, 50));
    EXPECT_TRUE(weak.expired());
}

// One way to make the front view untouchable; name is printed with failures.
struct UntouchableCase {
    const char* name;
    std::function<void(View&)> change;
};

class UntouchableTest : public UiTest, public ::testing::WithParamInterface<UntouchableCase> { };

TEST_P(UntouchableTest, touchGoesToTheViewBehind)
{
    auto behind = std::make_shared<RecordingView>(QRectF(0, 0, 320, 480));
    auto front = std::make_shared<RecordingView>(QRectF(100, 100, 100, 100));
    window->addSubview(behind);
    window->addSubview(front);
    GetParam().change(*front);
    // (150, 150) lies inside the front view's frame, so only the applied change can send the touch
    // to the view behind.
    driver().tapAt(QPointF(150, 150));
    EXPECT_TRUE(front->events.empty()) << GetParam().name;
    EXPECT_EQ(behind->events, (std::vector<std::string> { "began", "ended" })) << GetParam().name;
}

// Includes a small positive alpha, 0.009, which must still take no touches.
INSTANTIATE_TEST_SUITE_P(Views, UntouchableTest,
    ::testing::Values(UntouchableCase { "hidden", [](View& v) { v.setHidden(true); } },
        UntouchableCase { "alpha zero", [](View& v) { v.setAlpha(0); } },
        UntouchableCase { "alpha just under the threshold", [](View& v) { v.setAlpha(0.009); } },
        UntouchableCase { "no user interaction", [](View& v) { v.setUserInteractionEnabled(false); } },
        UntouchableCase { "a hidden superview", [](View& v) {
                             // The touched point lies in a subview of a hidden view.
                             v.setFrame(QRectF(0, 0, 320, 480));
                             // inner spans 100 to 200 on both axes, so it is the deepest view
                             // under (150, 150); only its hidden superview keeps it from taking
                             // the touch.
                             auto inner = std::make_shared<View>(QRectF(100, 100, 100, 100));
                             v.addSubview(inner);
                             v.setHidden(true);
                         } }),
    RowNames());

TEST_F(UiTest, hitTestingAsksSubviewsFrontToBackAndStopsAtBounds)
{
    auto parent = std::make_shared<RecordingView>(QRectF(0, 0, 100, 100));
    auto back = std::make_shared<RecordingView>(QRectF(0, 0, 100, 100));
    auto front = std::make_shared<RecordingView>(QRectF(50, 50, 100, 100)); // hangs outside its parent
    parent->addSubview(back);
    parent->addSubview(front);
    window->addSubview(parent);
    // (75, 75) is inside both children. front was added last and is asked first, so it wins.
    EXPECT_EQ(window->hitTest(QPointF(75, 75), nullptr), front);
    EXPECT_EQ(window->hitTest(QPointF(25, 25), nullptr), back);
    // (125, 125) lies in front's frame but outside parent's 100-point bounds, so the search never
    // reaches front and the window itself is returned.
    EXPECT_EQ(window->hitTest(QPointF(125, 125), nullptr), window) << "outside the parent, the part of the child that hangs out takes no touch";
}

TEST_F(UiTest, labelsAndImageViewsLetTouchesThroughToTheirSuperview)
{
    auto behind = std::make_shared<RecordingView>(QRectF(0, 0, 320, 480));
    window->addSubview(behind);
    behind->addSubview(std::make_shared<Label>(QRectF(0, 0, 320, 240)));
    behind->addSubview(std::make_shared<ImageView>(QRectF(0, 240, 320, 240)));
    driver().tapAt(QPointF(10, 10));
    driver().tapAt(QPointF(10, 300));
    // Two taps, each landing on a label or an image view, give four entries in the view behind:
    // began and ended twice.
    EXPECT_EQ(behind->events.size(), 4u);
}

TEST_F(UiTest, unhandledTouchesClimbTheResponderChainToTheController)
{
    auto controller = std::make_shared<RecordingController>();
    auto root = controller->view();
    auto child = std::make_shared<RecordingView>(QRectF(0, 0, 100, 100));
    child->forward = true;
    root->addSubview(child);
    window->addSubview(root);
    // The root is sized to the window so that the tap at (50, 50) lands on the child.
    root->setFrame(window->bounds());
    driver().tapAt(QPointF(50, 50));
    EXPECT_EQ(child->events, (std::vector<std::string> { "began", "ended" }));
    // The child logs both phases and forwards them. The controller overrides only touchesEnded, so
    // it logs just "ended".
    EXPECT_EQ(controller->events, (std::vector<std::string> { "ended" }));
}

TEST_F(UiTest, quickSuccessiveTapsCountUp)
{
    auto view = std::make_shared<RecordingView>(QRectF(0, 0, 320, 480));
    window->addSubview(view);
    driver().tapAt(QPointF(100, 100));
    driver().advance(0.1);
    // A tap 0.1 seconds later and about two points away counts as a second tap. After a further
    // second, the count starts again at 1.
    driver().tapAt(QPointF(102, 101));
    driver().advance(1.0);
    driver().tapAt(QPointF(100, 100));
    EXPECT_EQ(view->tapCounts, (std::vector<int> { 1, 2, 1 }));
}

TEST_F(UiTest, tapRecognizerFiresOnTapButNotOnADragAndNotOverAButton)
{
    auto view = std::make_shared<RecordingView>(QRectF(0, 0, 320, 480));
    window->addSubview(view);
    int taps = 0;
    view->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; }));
    auto button = std::make_shared<Button>(QRectF(200, 400, 100, 50));
    int buttonTaps = 0;
    button->addTarget(ControlEventTouchUpInside, [&](Control&) { ++buttonTaps; });
    view->addSubview(button);

    driver().tapAt(QPointF(50, 50));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(view->events, (std::vector<std::string> { "began", "cancelled" })) << "the recognized tap cancels the view's touch";

    // A 100-point drag is not a tap, so the recognizer does not fire again.
    driver().drag(QPointF(50, 50), QPointF(150, 50));
    EXPECT_EQ(taps, 1);

    // Over a button the recognizer stays quiet, and the button gets its TouchUpInside.
    driver().tap(*button);
    EXPECT_EQ(taps, 1) << "the button keeps its own tap";
    EXPECT_EQ(buttonTaps, 1);
}

TEST_F(UiTest, longPressBeginsAfterItsDurationAndCancelsTheViewTouch)
{
    auto view = std::make_shared<RecordingView>(QRectF(0, 0, 320, 480));
    window->addSubview(view);
    std::vector<GestureRecognizerState> states;
    auto press = std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer& r) { states.push_back(r.state()); });
    press->setMinimumPressDuration(1.0);
    view->addGestureRecognizer(press);

    // Held for 0.5 seconds, half the 1-second minimum, the press never begins, and the view sees
    // an ordinary began and ended.
    driver().tapAt(QPointF(50, 50), 0.5);
    EXPECT_TRUE(states.empty()) << "released too early";
    EXPECT_EQ(view->events, (std::vector<std::string> { "began", "ended" }));

    view->events.clear();
    driver().touchDown(QPointF(50, 50));
    // Holding for the full minimum begins the gesture and cancels the touch already delivered to
    // the view.
    driver().advance(1.0);
    EXPECT_EQ(states, (std::vector<GestureRecognizerState> { GestureRecognizerState::Began }));
    EXPECT_EQ(view->events, (std::vector<std::string> { "began", "cancelled" }));
    // Movement after the gesture begins reports Changed, and lifting the finger reports Ended; the
    // view gets nothing more.
    driver().touchMove(QPointF(60, 60));
    driver().touchUp(QPointF(60, 60));
    EXPECT_EQ(states, (std::vector<GestureRecognizerState> { GestureRecognizerState::Began, GestureRecognizerState::Changed, GestureRecognizerState::Ended }));
    EXPECT_EQ(view->events.size(), 2u) << "no more touches for the view after the cancel";
    EXPECT_EQ(press->state(), GestureRecognizerState::Possible) << "reset for the next touch";
}

TEST_F(UiTest, topmostWindowTakesTheTouchAndHiddenWindowsNone)
{
    auto below = std::make_shared<RecordingView>(QRectF(0, 0, 320, 480));
    window->addSubview(below);
    auto overlay = std::make_shared<Window>();
    // At the alert level the overlay sits above the fixture's window, so while visible it takes
    // the touch at (10, 10).
    overlay->setWindowLevel(Window::levelAlert);
    auto above = std::make_shared<RecordingView>(QRectF(0, 0, 320, 240));
    overlay->addSubview(above);
    overlay->makeKeyAndVisible();
    driver().tapAt(QPointF(10, 10));
    EXPECT_EQ(above->events.size(), 2u);
    EXPECT_TRUE(below->events.empty());
    // Once hidden, the overlay takes no touch, and the same tap reaches the view below.
    overlay->setHidden(true);
    driver().tapAt(QPointF(10, 10));
    EXPECT_EQ(below->events.size(), 2u);
}

TEST_F(UiTest, aSecondFingerJoinsAMultiTouchViewOnly)
{
    auto single = std::make_shared<RecordingView>(QRectF(0, 0, 320, 200));
    window->addSubview(single);

    driver().touchDown({ 100, 100 });
    // A second finger, index 1, lands on a view without multiple touch enabled and produces no
    // events there.
    driver().touchDown({ 150, 100 }, 1);
    driver().touchUp({ 150, 100 }, 1);
    driver().touchUp({ 100, 100 });
    EXPECT_EQ(single->events, (std::vector<std::string> { "began", "ended" })) << "one finger only";

    // Counting stores how many touches the event carried at each move.
    size_t touchesInEvent = 0;
    struct Counting : RecordingView {
        using RecordingView::RecordingView;
        size_t* all { nullptr };
        void touchesMoved(const TouchSet& touches, const Event& event) override
        {
            *all = event.allTouches().count();
            RecordingView::touchesMoved(touches, event);
        }
    };
    auto counting = std::make_shared<Counting>(QRectF(0, 200, 320, 280));
    counting->all = &touchesInEvent;
    counting->setMultipleTouchEnabled(true);
    window->addSubview(counting);
    driver().touchDown({ 100, 300 });
    driver().touchDown({ 200, 300 }, 1); // on the same view wherever it lands
    driver().touchMove({ 220, 320 }, 1);
    EXPECT_EQ(touchesInEvent, 2u);
    driver().touchUp({ 100, 300 });
    driver().touchMove({ 230, 330 }, 1); // the second finger outlives the first
    EXPECT_EQ(touchesInEvent, 1u);
    driver().touchDown({ 10, 10 }, 1); // a third finger is not tracked
    driver().touchUp({ 230, 330 }, 1);
    // The expected order is began for each of the two fingers, moved with two touches, ended for
    // the first finger, moved with one touch, then ended for the second. The extra finger adds
    // nothing.
    EXPECT_EQ(counting->events,
        (std::vector<std::string> { "began", "began", "moved", "ended", "moved", "ended" }));
}
