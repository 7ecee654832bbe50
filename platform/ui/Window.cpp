/*
 * Tracks the key window, places the root controller's view, and turns pointer input into touches
 * for gesture recognizers and views. The first finger makes one Touch on Began: it is hit-tested
 * and collects the enabled recognizers of the hit view and its superviews, and deliver sends each
 * phase to those recognizers and then to the view. While a recognizer that delays touchesBegan is
 * undecided, the view's began is held (m_beganHeld). It is released when that recognizer fails or
 * the touch ends, and dropped if the recognizer wins; gestureRecognizerDidBegin and
 * gestureRecognizerDidFail settle this. A second finger goes straight to the first touch's view,
 * and only after that touch's began reached a view that accepts multiple touches.
 */
#include "platform/ui/Window.h"

#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/InterfaceRotation.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <cmath>

namespace {
// Taps closer than this in time and space count as one multi-tap (double tap and so on).
constexpr double multiTapInterval = 0.35;
// Measured as straight-line distance in window points.
constexpr double multiTapDistance = 25;

// A weak slot, so being key does not keep a window alive. keyWindow() turns null once the window
// is gone.
std::weak_ptr<Window>& keyWindowSlot()
{
    static std::weak_ptr<Window> slot;
    return slot;
}
}

Window::Window(const QRectF& frame)
    : View(frame)
{
    // A window stays hidden until makeKeyAndVisible.
    setHidden(true);
}

Window::~Window()
{
    // Recognizers of a touch still in progress stop tracking, so none is left tracking this
    // window.
    if (m_touch)
        for (auto& weak : m_touch->m_gestureRecognizers)
            if (auto recognizer = weak.lock())
                recognizer->stopTracking();
}

void Window::makeKeyAndVisible()
{
    setHidden(false);
    makeKeyWindow();
    Application::shared().registerWindow(std::static_pointer_cast<Window>(shared_from_this()));
    if (m_rootViewController)
        m_rootViewController->view(); // loads it now, as the phone does when the window shows
    InterfaceRotation::attemptRotationToAllowedOrientation();
}

void Window::makeKeyWindow()
{
    keyWindowSlot() = std::static_pointer_cast<Window>(shared_from_this());
}

bool Window::isKeyWindow() const { return keyWindowSlot().lock().get() == this; }

std::shared_ptr<Window> Window::keyWindow() { return keyWindowSlot().lock(); }

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller)
{
    // Setting the same controller again does nothing, so its view is not removed and added again.
    if (controller == m_rootViewController)
        return;
    if (m_rootViewController) {
        // The old view is removed only if it is still a direct subview of this window.
        if (auto oldView = m_rootViewController->viewIfLoaded(); oldView && oldView->superviewPointer() == this)
            oldView->removeFromSuperview();
    }
    m_rootViewController = controller;
    if (!controller)
        return;
    auto view = controller->view();
    QRectF frame = Screen::applicationFrame();
    view->setFrame(convertRectFromView(frame, nullptr).translated(-this->frame().topLeft()));
    // The appearance pair brackets the insertion without animation, so viewWillAppear runs before
    // the view is in the window and viewDidAppear after.
    controller->beginAppearanceTransition(true, false);
    addSubview(view);
    controller->endAppearanceTransition();
    InterfaceRotation::attemptRotationToAllowedOrientation();
}

void Window::didAddSubview(View* view)
{
    View::didAddSubview(view);
    auto controller = view->viewController();
    // The root is asked once it has appeared; a presented screen once its presentation ends.
    if (controller && controller != m_rootViewController && !controller->presentingViewController())
        InterfaceRotation::attemptRotationToAllowedOrientation();
}

// Touch delivery.

void Window::sendPointer(TouchPhase phase, const QPointF& point, double timestamp, int finger)
{
    // Any finger other than 0 takes the second-finger path.
    if (finger != 0) {
        sendSecondFinger(phase, point, timestamp);
        return;
    }
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    if (phase == TouchPhase::Began) {
        // A new began while a touch is live first cancels the old touch, which also clears it.
        if (m_touch)
            cancelTouch(timestamp);
        // Layout runs first so the hit test sees current frames.
        layoutIfNeeded();
        auto hit = hitTest(point, nullptr);
        // A began that hits nothing leaves m_touch empty, so the later phases of that finger are
        // ignored.
        if (!hit)
            return;
        auto touch = std::make_shared<Touch>();
        touch->m_view = hit;
        touch->m_window = self;
        touch->m_location = touch->m_previousLocation = point;
        touch->m_timestamp = timestamp;
        // Example: the last tap ended at 1.00 s at (100,100) with count 1. A began at 1.30 s at
        // (110,115) is about 18 points away, and 0.30 ≤ 0.35, so tapCount is 2.
        bool continuesTaps = m_lastTapTime >= 0 && timestamp - m_lastTapTime <= multiTapInterval
            && std::hypot(point.x() - m_lastTapPoint.x(), point.y() - m_lastTapPoint.y()) <= multiTapDistance;
        touch->m_tapCount = continuesTaps ? m_lastTapCount + 1 : 1;
        // Recognizers are gathered from the hit view outward, innermost first.
        for (View* v = hit.get(); v; v = v->superviewPointer()) {
            for (auto& recognizer : v->gestureRecognizers()) {
                if (!recognizer->isEnabled() || !recognizer->shouldReceiveTouch(*touch))
                    continue;
                // A recognizer already tracking another touch is skipped.
                if (recognizer->isTrackingTouch())
                    continue;
                recognizer->beginTracking(self, hit);
                touch->m_gestureRecognizers.push_back(recognizer);
            }
        }
        m_touch = touch;
        m_viewTouchCancelled = false;
        m_beganHeld = false;
        m_beganDelivered = false;
    } else {
        if (!m_touch)
            return;
        // The second finger cannot outlive a cancelled gesture.
        if (phase == TouchPhase::Cancelled && m_secondTouch)
            sendSecondFinger(TouchPhase::Cancelled, {}, timestamp);
        m_touch->m_previousLocation = m_touch->m_location;
        m_touch->m_location = point;
        m_touch->m_timestamp = timestamp;
    }
    m_touch->m_phase = phase;
    deliver(phase);
}

Event Window::eventWithAllTouches(const std::shared_ptr<Touch>& touch) const
{
    TouchSet all;
    // The event lists both live fingers. If neither is live, it lists the given touch, so its set
    // is never empty.
    for (const auto& finger : { m_touch, m_secondTouch })
        if (finger)
            all.add(finger);
    if (!all.count())
        all.add(touch);
    return Event(touch->timestamp(), all);
}

void Window::sendSecondFinger(TouchPhase phase, const QPointF& point, double timestamp)
{
    if (phase == TouchPhase::Began) {
        // A second finger is refused while one exists, before the first touch's began reached the
        // view, or after a recognizer took the touch.
        if (m_secondTouch || !m_touch || !m_beganDelivered || m_viewTouchCancelled)
            return;
        auto view = m_touch->view();
        if (!view || !view->isMultipleTouchEnabled())
            return;
        auto touch = std::make_shared<Touch>();
        touch->m_view = view;
        touch->m_window = std::static_pointer_cast<Window>(shared_from_this());
        touch->m_location = touch->m_previousLocation = point;
        m_secondTouch = touch;
    } else if (!m_secondTouch) {
        return;
    } else {
        m_secondTouch->m_previousLocation = m_secondTouch->m_location;
        // A cancel carries no point, so the last location is kept.
        if (phase != TouchPhase::Cancelled)
            m_secondTouch->m_location = point;
    }
    auto touch = m_secondTouch;
    touch->m_timestamp = timestamp;
    touch->m_phase = phase;
    TouchSet touches(touch);
    // The event is built before the finger is cleared, so the ending event still lists it.
    Event event = eventWithAllTouches(touch);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        m_secondTouch.reset();
    auto view = touch->view();
    switch (phase) {
    case TouchPhase::Began:
        view->touchesBegan(touches, event);
        break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        view->touchesMoved(touches, event);
        break;
    case TouchPhase::Ended:
        view->touchesEnded(touches, event);
        break;
    case TouchPhase::Cancelled:
        view->touchesCancelled(touches, event);
        break;
    }
}

void Window::cancelTouch(double timestamp)
{
    // The second finger is cancelled first, while the first touch is still live.
    if (m_secondTouch)
        sendSecondFinger(TouchPhase::Cancelled, {}, timestamp);
    if (!m_touch)
        return;
    m_touch->m_timestamp = timestamp;
    m_touch->m_phase = TouchPhase::Cancelled;
    // deliver then finishes the first touch, which leaves m_touch empty.
    deliver(TouchPhase::Cancelled);
}

bool Window::hasDelayingRecognizer() const
{
    if (!m_touch)
        return false;
    for (auto& weak : m_touch->m_gestureRecognizers)
        if (auto recognizer = weak.lock())
            if (recognizer->delaysTouchesBegan() && recognizer->state() == GestureRecognizerState::Possible)
                return true;
    return false;
}

void Window::deliver(TouchPhase phase)
{
    // Keeps the window alive through callbacks that may drop it.
    auto self = shared_from_this();
    auto touch = m_touch;
    TouchSet touches(touch);
    Event event = eventWithAllTouches(touch);

    // Recognizers first. They may recognize (cancelling the view's touch) or fail.
    auto recognizers = touch->m_gestureRecognizers;
    // Works on a copy, because callbacks may change the touch's recognizer list.
    for (auto& weak : recognizers) {
        auto recognizer = weak.lock();
        if (!recognizer || !recognizer->isTrackingTouch())
            continue;
        auto state = recognizer->state();
        // Recognizers that have already failed or been cancelled get no further phases.
        if (state == GestureRecognizerState::Failed || state == GestureRecognizerState::Cancelled)
            continue;
        switch (phase) {
        case TouchPhase::Began:
            recognizer->touchesBegan(touches, event);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            recognizer->touchesMoved(touches, event);
            break;
        case TouchPhase::Ended:
            recognizer->touchesEnded(touches, event);
            break;
        case TouchPhase::Cancelled:
            recognizer->touchesCancelled(touches, event);
            break;
        }
        if (m_touch != touch)
            return; // a recognizer's action started something else with this window
    }

    auto view = touch->view();
    if (!m_viewTouchCancelled && view) {
        switch (phase) {
        case TouchPhase::Began:
            // While a delaying recognizer is undecided, the began is held back instead of sent.
            if (hasDelayingRecognizer()) {
                m_beganHeld = true;
            } else {
                m_beganDelivered = true;
                view->touchesBegan(touches, event);
            }
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            // The view sees moves only after it has seen the began.
            if (m_beganDelivered)
                view->touchesMoved(touches, event);
            break;
        case TouchPhase::Ended:
            // A quick tap ends while began is still held: the view sees both now.
            if (m_beganHeld)
                deliverDelayedBegan();
            // The condition is checked again because the view's held began, sent just above, may
            // have replaced or cancelled the touch.
            if (m_touch == touch && m_beganDelivered && !m_viewTouchCancelled)
                view->touchesEnded(touches, event);
            break;
        case TouchPhase::Cancelled:
            if (m_beganDelivered)
                view->touchesCancelled(touches, event);
            break;
        }
    }

    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        if (phase == TouchPhase::Ended) {
            // Only an ended touch counts toward the next multi-tap. A cancelled touch leaves the
            // earlier tap data as they were.
            m_lastTapTime = touch->timestamp();
            m_lastTapPoint = touch->locationInWindow();
            m_lastTapCount = touch->tapCount();
        }
        finishTouch();
    }
}

void Window::finishTouch()
{
    // m_touch is cleared before any recognizer is called, so a reentrant call sees no live touch.
    auto touch = std::move(m_touch);
    m_touch.reset();
    if (!touch)
        return;
    for (auto& weak : touch->m_gestureRecognizers) {
        if (auto recognizer = weak.lock()) {
            recognizer->stopTracking();
            auto state = recognizer->state();
            // A multi-tap recognizer still waiting for its next tap stays possible.
            if (state != GestureRecognizerState::Possible)
                recognizer->reset();
        }
    }
}

void Window::gestureRecognizerDidBegin(GestureRecognizer& recognizer)
{
    if (!m_touch)
        return;
    auto touch = m_touch;
    for (auto& weak : touch->m_gestureRecognizers) {
        auto other = weak.lock();
        if (!other || other.get() == &recognizer || other->state() != GestureRecognizerState::Possible)
            continue;
        // Any other undecided recognizer fails unless the winner allows simultaneous recognition
        // with it.
        if (!recognizer.canRecognizeSimultaneouslyWith(*other))
            other->failBecauseOtherRecognized();
    }
    // A recognizer that won while it still held the began back keeps the touch from the view
    // entirely: the view has nothing to cancel and must not get the began at the end.
    bool discardsHeldBegan = recognizer.delaysTouchesBegan() && m_beganHeld && !m_beganDelivered;
    if ((recognizer.cancelsTouchesInView() || discardsHeldBegan) && !m_viewTouchCancelled) {
        // The view's touch is cancelled only once, and no held began is sent after this.
        m_viewTouchCancelled = true;
        m_beganHeld = false;
        if (m_beganDelivered) {
            if (auto view = touch->view()) {
                TouchPhase actual = touch->m_phase;
                // The phase is Cancelled only for the view's call, then restored so the
                // recognizers still see the real phase.
                touch->m_phase = TouchPhase::Cancelled;
                TouchSet touches(touch);
                view->touchesCancelled(touches, Event(touch->timestamp(), touches));
                touch->m_phase = actual;
            }
        }
    }
}

void Window::gestureRecognizerDidFail(GestureRecognizer&)
{
    // When the last undecided delaying recognizer fails, the held began goes to the view at once.
    if (m_touch && m_beganHeld && !hasDelayingRecognizer())
        deliverDelayedBegan();
}

void Window::deliverDelayedBegan()
{
    // These guards let the held began be sent at most once per touch, and never after the view's
    // touch was cancelled.
    if (!m_touch || !m_beganHeld || m_beganDelivered || m_viewTouchCancelled)
        return;
    auto touch = m_touch;
    m_beganHeld = false;
    m_beganDelivered = true;
    if (auto view = touch->view()) {
        TouchPhase actual = touch->m_phase;
        // The view sees a Began phase even if the touch has already moved on. The real phase is
        // restored afterwards.
        touch->m_phase = TouchPhase::Began;
        TouchSet touches(touch);
        view->touchesBegan(touches, Event(touch->timestamp(), touches));
        touch->m_phase = actual;
    }
}
