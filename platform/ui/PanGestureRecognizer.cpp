/*
 * Tracks one drag in window coordinates and reports it in any view's axes. touchesBegan sets the
 * origin and starts a sample list. touchesMoved adds samples, trims them to the velocity window
 * and moves the state from Possible through Began to Changed. touchesEnded and touchesCancelled
 * finish the state. Translation is the last location minus the origin, and velocity comes from the
 * first and last kept samples. An optional single-shot timer asks the window to hand on held
 * touches-began while the drag has not yet begun; every path that ends the waiting stops it.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include "platform/core/Timer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace {
// Velocity is measured over the moves of this last stretch of time.
constexpr double velocityWindow = 0.1;

// Only the rotation and scale of the inverted view-to-root transform are kept, because
// translations and velocities are differences, which a shift must not move. A null view gives the
// identity, so the results stay in window points.
QTransform linearPart(const View* view)
{
    if (!view)
        return {};
    QTransform t = view->transformToRoot().inverted();
    return QTransform(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0);
}
}

PanGestureRecognizer::~PanGestureRecognizer() { stopDelayTimer(); }

void PanGestureRecognizer::stopDelayTimer()
{
    if (m_delayTimer) {
        m_delayTimer->invalidate();
        m_delayTimer.reset();
    }
}

QPointF PanGestureRecognizer::translationInView(const View* view) const { return linearPart(view).map(lastLocationInWindow() - m_origin); }

// Moves the origin so that translationInView(view) returns exactly the given translation at the
// current finger position.
void PanGestureRecognizer::setTranslation(const QPointF& translation, const View* view)
{
    QPointF inWindow = linearPart(view).inverted().map(translation);
    m_origin = lastLocationInWindow() - inWindow;
}

QPointF PanGestureRecognizer::velocityInView(const View* view) const
{
    // Average velocity from the oldest to the newest kept sample: (0, 0) at 0.00 s and (20, 0) at
    // 0.05 s give (400, 0) points per second.
    if (m_samples.size() < 2)
        return {};
    const Sample& first = m_samples.front();
    const Sample& last = m_samples.back();
    double dt = last.time - first.time;
    if (dt <= 0)
        return {};
    return linearPart(view).map((last.point - first.point) / dt);
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event)
{
    GestureRecognizer::touchesBegan(touches, event);
    m_origin = startLocationInWindow();
    m_samples.clear();
    m_samples.push_back({ event.timestamp(), m_origin });
    stopDelayTimer();
    // The timer holds only a weak reference, so if it fires after the recognizer is gone it does
    // nothing.
    if (m_delayedBeganInterval > 0) {
        std::weak_ptr<GestureRecognizer> weak = weak_from_this();
        m_delayTimer = Timer::singleShot(m_delayedBeganInterval, [weak, this] {
            auto self = weak.lock();
            if (!self)
                return;
            m_delayTimer.reset();
            if (auto window = view() ? view()->window() : nullptr)
                window->deliverDelayedBegan();
        });
    }
}

void PanGestureRecognizer::touchesMoved(const TouchSet& touches, const Event& event)
{
    GestureRecognizer::touchesMoved(touches, event);
    m_samples.push_back({ event.timestamp(), lastLocationInWindow() });
    // Drops the oldest sample while the next one is still at least the window older than the
    // newest, always keeping two: times 0, 0.05, 0.1, 0.15 trim to 0.05, 0.1, 0.15.
    while (m_samples.size() > 2 && m_samples.back().time - m_samples[1].time >= velocityWindow)
        m_samples.pop_front();
    if (state() == GestureRecognizerState::Possible) {
        QPointF movement = lastLocationInWindow() - startLocationInWindow();
        // A move of (6, 8) is exactly 10 points long and begins the drag; anything shorter keeps
        // waiting.
        if (std::hypot(movement.x(), movement.y()) < beginDistance)
            return;
        if (m_beginTest && !m_beginTest(movement)) {
            stopDelayTimer();
            setState(GestureRecognizerState::Failed);
            return;
        }
        stopDelayTimer();
        // The drag starts from here, so content does not jump by the begin distance.
        m_origin = lastLocationInWindow();
        setState(GestureRecognizerState::Began);
        return;
    }
    // After Began, each further move reports Changed.
    if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Changed);
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event)
{
    GestureRecognizer::touchesEnded(touches, event);
    // A finger that rested before lifting has no speed left.
    m_samples.push_back({ event.timestamp(), lastLocationInWindow() });
    while (m_samples.size() > 2 && m_samples.back().time - m_samples[1].time >= velocityWindow)
        m_samples.pop_front();
    stopDelayTimer();
    // A finger that lifts before moving the begin distance fails the gesture instead of ending it.
    if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Ended);
    else if (state() == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

void PanGestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    stopDelayTimer();
    if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Cancelled);
    else if (state() == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

void PanGestureRecognizer::reset()
{
    // Clears the samples so a new touch does not take in speed from the last drag.
    GestureRecognizer::reset();
    stopDelayTimer();
    m_samples.clear();
}
