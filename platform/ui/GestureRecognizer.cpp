/*
 * Runs the recognizer state machine: the window feeds touches in, and each subclass compares the
 * start and last window locations to move its state. setState applies the rules that every
 * recognizer shares. A beginning state is turned into Failed when a control keeps a single tap or
 * the delegate refuses. The window hears of each begin and each failure. Actions run on Recognized
 * for discrete recognizers and on every state other than Possible for continuous ones. The tap and
 * long-press timers capture only weak pointers, so a timer that outlives its recognizer does
 * nothing.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/core/Timer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace {
// How far a finger may wander and still tap, and how long a multi-tap waits for the next tap.
constexpr double tapAllowableMovement = 10;
// Passed to Timer::singleShot in seconds: if the next tap of a multi-tap gesture does not start
// within 0.35 s, the recognizer fails.
constexpr double multiTapInterval = 0.35;

double distance(const QPointF& a, const QPointF& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }
}

GestureRecognizer::GestureRecognizer(Action action)
{
    // Empty actions are dropped, so setState never calls an empty std::function.
    if (action)
        m_actions.push_back(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(Action action)
{
    if (action)
        m_actions.push_back(std::move(action));
}

void GestureRecognizer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // Began or Changed becomes Cancelled, which sends a continuous recognizer's action, and then
    // reset returns to Possible. A recognizer that is already Possible is left untouched.
    if (!enabled && m_state != GestureRecognizerState::Possible) {
        if (m_state == GestureRecognizerState::Began || m_state == GestureRecognizerState::Changed)
            setState(GestureRecognizerState::Cancelled);
        reset();
    }
}

QPointF GestureRecognizer::locationInView(const View* view) const
{
    if (!view)
        return m_lastLocation;
    // The stored location is in window coordinates, so a null source view converts from the
    // window.
    return view->convertPointFromView(m_lastLocation, nullptr);
}

void GestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    // The start location that movement limits measure from is set only here. An empty set keeps
    // the previous start.
    if (Touch* touch = touches.anyObject())
        m_startLocation = touch->locationInWindow();
    noteLocation(touches);
}

void GestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) { noteLocation(touches); }
void GestureRecognizer::touchesEnded(const TouchSet& touches, const Event&) { noteLocation(touches); }
// The base class ignores cancellation; the subclasses decide what it means for their state.
void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) { }

void GestureRecognizer::noteLocation(const TouchSet& touches)
{
    if (Touch* touch = touches.anyObject())
        m_lastLocation = touch->locationInWindow();
}

void GestureRecognizer::reset() { m_state = GestureRecognizerState::Possible; }

void GestureRecognizer::beginTracking(const std::shared_ptr<Window>& window, const std::shared_ptr<View>& touchedView)
{
    m_window = window;
    m_touchedView = touchedView;
}

void GestureRecognizer::stopTracking()
{
    m_window.reset();
    m_touchedView.reset();
}

bool GestureRecognizer::isTouchedViewTracking() const
{
    auto window = m_window.lock();
    // False once stopTracking has cleared the window or the window has been destroyed.
    return window && window->isViewTrackingTouch();
}

bool GestureRecognizer::shouldReceiveTouch(const Touch& touch)
{
    // The owner's receive test is checked first and can refuse even when the delegate would
    // accept. With no delegate, the touch is received.
    if (m_receiveTest && !m_receiveTest(touch))
        return false;
    auto delegate = m_delegate.lock();
    return !delegate || delegate->gestureRecognizerShouldReceiveTouch(*this, touch);
}

bool GestureRecognizer::canRecognizeSimultaneouslyWith(GestureRecognizer& other)
{
    auto delegate = m_delegate.lock();
    auto otherDelegate = other.m_delegate.lock();
    // The delegate of either recognizer can allow both to recognize together. With no delegates
    // the answer is false.
    return (delegate && delegate->gestureRecognizerShouldRecognizeSimultaneously(*this, other))
        || (otherDelegate && otherDelegate->gestureRecognizerShouldRecognizeSimultaneously(other, *this));
}

void GestureRecognizer::setState(GestureRecognizerState state)
{
    // An action may drop the last owner of this recognizer; this pointer keeps it alive until
    // setState returns. It also means the recognizer must already be owned by a std::shared_ptr.
    auto keepAlive = shared_from_this();
    bool beginning = m_state == GestureRecognizerState::Possible
        && (state == GestureRecognizerState::Began || state == GestureRecognizerState::Recognized);
    if (beginning) {
        auto touched = m_touchedView.lock();
        // An ancestor's single-tap recognizer fails when the touch landed on a different view that
        // keeps single taps, such as an enabled control, so the control handles its own tap.
        bool controlKeepsTap = isSingleTap() && touched && touched.get() != m_view && touched->keepsSingleTapsFromAncestors();
        auto delegate = m_delegate.lock();
        if (controlKeepsTap || (delegate && !delegate->gestureRecognizerShouldBegin(*this)))
            state = GestureRecognizerState::Failed;
    }
    m_state = state;
    auto window = m_window.lock();
    if (beginning && state != GestureRecognizerState::Failed && window)
        window->gestureRecognizerDidBegin(*this);
    // A failure runs no actions, including a begin that was refused above.
    if (state == GestureRecognizerState::Failed) {
        if (window)
            window->gestureRecognizerDidFail(*this);
        return;
    }
    // A long press sends its action on Began, Changed, Ended and Cancelled. A tap sends it only on
    // Recognized, which is the same value as Ended.
    bool sendsAction = isContinuous() ? state != GestureRecognizerState::Possible : state == GestureRecognizerState::Recognized;
    if (sendsAction) {
        // The list is copied so that an action can add or remove targets without breaking the
        // loop.
        auto actions = m_actions;
        for (auto& action : actions)
            action(*this);
    }
}

// Tap.

TapGestureRecognizer::~TapGestureRecognizer()
{
    // Stops the pending timer. Its callback holds only a weak pointer and would do nothing anyway.
    if (m_nextTapTimer)
        m_nextTapTimer->invalidate();
}

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event)
{
    GestureRecognizer::touchesBegan(touches, event);
    // A new touch arriving before the wait ends cancels the pending failure, so the next tap can
    // count toward the gesture.
    if (m_nextTapTimer) {
        m_nextTapTimer->invalidate();
        m_nextTapTimer.reset();
    }
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event& event)
{
    GestureRecognizer::touchesMoved(touches, event);
    // A finger that goes from (0,0) to (8,7) has moved about 10.6 points, which is more than 10,
    // so the tap fails.
    if (state() == GestureRecognizerState::Possible && distance(startLocationInWindow(), lastLocationInWindow()) > tapAllowableMovement)
        setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event)
{
    GestureRecognizer::touchesEnded(touches, event);
    if (state() != GestureRecognizerState::Possible)
        return;
    Touch* touch = touches.anyObject();
    // With no touch in the set, the tap counts as one.
    int taps = touch ? touch->tapCount() : 1;
    if (taps >= m_tapsRequired) {
        setState(GestureRecognizerState::Recognized);
        return;
    }
    // Wait a little for the next tap of a multi-tap gesture.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    m_nextTapTimer = Timer::singleShot(multiTapInterval, [weak] {
        // Only a TapGestureRecognizer arms this timer, so the cast matches the object. After
        // failing, reset returns to Possible so that a new tap sequence can start.
        if (auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock())) {
            self->m_nextTapTimer.reset();
            if (self->state() == GestureRecognizerState::Possible) {
                self->setState(GestureRecognizerState::Failed);
                self->reset();
            }
        }
    });
}

void TapGestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    if (state() == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    // Clearing the timer keeps a stale wait from failing a later gesture.
    if (m_nextTapTimer) {
        m_nextTapTimer->invalidate();
        m_nextTapTimer.reset();
    }
}

// Long press.

LongPressGestureRecognizer::~LongPressGestureRecognizer()
{
    if (m_pressTimer)
        m_pressTimer->invalidate();
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event)
{
    GestureRecognizer::touchesBegan(touches, event);
    if (m_pressTimer)
        m_pressTimer->invalidate();
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    m_pressTimer = Timer::singleShot(m_minimumPressDuration, [weak] {
        auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        if (!self)
            return;
        self->m_pressTimer.reset();
        // Begins only while the touch is still tracked; after stopTracking the timer's firing has
        // no effect.
        if (self->state() == GestureRecognizerState::Possible && self->isTrackingTouch())
            self->setState(GestureRecognizerState::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet& touches, const Event& event)
{
    GestureRecognizer::touchesMoved(touches, event);
    if (state() == GestureRecognizerState::Possible) {
        // Moving too far before the duration passes stops the timer, so the gesture cannot begin
        // later, and then fails.
        if (distance(startLocationInWindow(), lastLocationInWindow()) > m_allowableMovement) {
            if (m_pressTimer) {
                m_pressTimer->invalidate();
                m_pressTimer.reset();
            }
            setState(GestureRecognizerState::Failed);
        }
    } else if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
        // Each move after the gesture has begun reports Changed, which sends the action again.
        setState(GestureRecognizerState::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event)
{
    GestureRecognizer::touchesEnded(touches, event);
    if (m_pressTimer) {
        m_pressTimer->invalidate();
        m_pressTimer.reset();
    }
    // Lifting the finger after the gesture began ends it. Lifting before the duration passed fails
    // it.
    if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Ended);
    else if (state() == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

void LongPressGestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    if (m_pressTimer) {
        m_pressTimer->invalidate();
        m_pressTimer.reset();
    }
    if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Cancelled);
    else if (state() == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

void LongPressGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    if (m_pressTimer) {
        m_pressTimer->invalidate();
        m_pressTimer.reset();
    }
}
