/*
 * Scrolls content by moving the view's bounds origin, which serves as the content offset. A pan
 * recognizer made in the constructor drives dragging through handlePan. On release the view stops,
 * animates to a resting or page offset with animateOffsetTo, or coasts through startDeceleration
 * and decelerationStep. Both motions run on one repeating 60 Hz timer in m_motionTimer, which
 * stopMotion, a new touch or a new animation ends or replaces. Offset changes go through
 * applyOffset, which shows the indicators and tells the delegate; shiftContentOffset moves the
 * content without reports.
 */
#include "platform/ui/ScrollView.h"

#include "platform/core/Clock.h"
#include "platform/core/Timer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewAnimation.h"

#include <QPainter>
#include <cmath>

namespace {

// Period of the motion timer: 60 steps per second.
constexpr double frameInterval = 1.0 / 60.0;
// Below this speed (points per second) a flick has come to rest.
constexpr double restingSpeed = 10;
// A release faster than this keeps the content moving; with paging it turns the page.
constexpr double flickSpeed = 50;
// Release speed needed to turn a page rather than snapping to the nearest one.
constexpr double pageFlickSpeed = 300;
// How long the scroll indicators stay after motion.
constexpr double indicatorLinger = 0.5;

// The scroll view's drag: a pan that stops any motion as soon as a finger goes down.
class ScrollPanRecognizer : public PanGestureRecognizer {
public:
    explicit ScrollPanRecognizer(std::function<void()> touchDown)
        : m_touchDown(std::move(touchDown))
    {
    }
    // The touch-down callback runs before the base recognizer sees the touch, so any motion has
    // already stopped when tracking starts.
    void touchesBegan(const TouchSet& touches, const Event& event) override
    {
        if (m_touchDown)
            m_touchDown();
        PanGestureRecognizer::touchesBegan(touches, event);
    }
    // Drops the callback, which captures the scroll view's this, so the recognizer never calls
    // into a destroyed view.
    void forget() { m_touchDown = nullptr; }

private:
    std::function<void()> m_touchDown;
};

// Cubic ease-out: at t = 0.5 it gives 0.875, so most of the move happens early.
double easeOut(double t) { return 1 - (1 - t) * (1 - t) * (1 - t); }

}

ScrollView::ScrollView(const QRectF& frame)
    : View(frame)
{
    setClipsToBounds(true);
    // The recognizer belongs to this view and is detached from it in the destructor.
    auto pan = std::make_shared<ScrollPanRecognizer>([this] {
        // Any finger down marks the view as tracking and halts coasting or animation at once.
        m_tracking = true;
        stopMotion();
    });
    pan->addTarget([this](GestureRecognizer& recognizer) { handlePan(static_cast<PanGestureRecognizer&>(recognizer)); });
    // A drag begins only when scrolling is on, when it won't override a content view tracking its
    // own touch without permission to cancel, and when the dominant direction of movement can
    // scroll.
    pan->setBeginTest([this](const QPointF& movement) {
        if (!m_scrollEnabled)
            return false;
        if (!m_canCancelContentTouches && isContentTrackingTouch())
            return false;
        bool horizontal = std::abs(movement.x()) > std::abs(movement.y());
        return horizontal ? canScrollHorizontally() : canScrollVertically();
    });
    pan->setReceiveTest([this](const Touch& touch) { return touchMayScroll(touch); });
    // Touches reach content views only after contentTouchDelay, giving the pan a chance to claim a
    // drag first.
    pan->setDelaysTouchesBegan(true);
    pan->setDelayedBeganInterval(contentTouchDelay);
    m_pan = pan;
    addGestureRecognizer(m_pan);
}

ScrollView::~ScrollView()
{
    // The timer callbacks hold only a weak pointer, but the timer is still stopped here so it
    // doesn't keep firing.
    if (m_motionTimer)
        m_motionTimer->invalidate();
    // The targets and tests capture this and are cleared so the recognizer can't reach the view
    // after it is gone.
    m_pan->removeAllTargets();
    m_pan->setBeginTest(nullptr);
    m_pan->setReceiveTest(nullptr);
    static_cast<ScrollPanRecognizer&>(*m_pan).forget();
}

void ScrollView::setContentSize(const QSizeF& size)
{
    m_contentSize = size;
    setNeedsLayout();
}

void ScrollView::setContentInset(const EdgeInsets& insets)
{
    m_contentInset = insets;
    setNeedsLayout();
}

void ScrollView::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
    // The recognizer is disabled along with the flag, and the begin test refuses as well.
    m_pan->setEnabled(enabled);
}

void ScrollView::setCanCancelContentTouches(bool cancels)
{
    m_canCancelContentTouches = cancels;
    m_pan->setCancelsTouchesInView(cancels);
}

void ScrollView::setDelaysContentTouches(bool delays)
{
    m_delaysContentTouches = delays;
    m_pan->setDelaysTouchesBegan(delays);
    // With delaying off, touches go to the content at once.
    m_pan->setDelayedBeganInterval(delays ? contentTouchDelay : 0);
}

// The insets let the offset go negative: a top inset of 44 allows an offset of -44.
QPointF ScrollView::minimumContentOffset() const { return { -m_contentInset.left, -m_contentInset.top }; }

QPointF ScrollView::maximumContentOffset() const
{
    QPointF minimum = minimumContentOffset();
    // The content end plus the far inset, minus the view size, never below the minimum: 600 points
    // of content in a 400-point view with no insets give 200, while 300 points give the minimum.
    return { std::max(minimum.x(), m_contentSize.width() + m_contentInset.right - bounds().width()),
        std::max(minimum.y(), m_contentSize.height() + m_contentInset.bottom - bounds().height()) };
}

bool ScrollView::canScrollHorizontally() const
{
    // alwaysBounce permits a drag along an axis even when the content fits.
    return m_alwaysBounceHorizontal || maximumContentOffset().x() > minimumContentOffset().x();
}

bool ScrollView::canScrollVertically() const
{
    return m_alwaysBounceVertical || maximumContentOffset().y() > minimumContentOffset().y();
}

bool ScrollView::isContentTrackingTouch() const
{
    auto touched = m_pan->touchedView();
    // Only a touched view other than the scroll view itself counts.
    return touched && touched.get() != this && m_pan->isTouchedViewTracking();
}

QPointF ScrollView::clampedOffset(const QPointF& offset) const
{
    QPointF minimum = minimumContentOffset();
    QPointF maximum = maximumContentOffset();
    return { std::clamp(offset.x(), minimum.x(), maximum.x()), std::clamp(offset.y(), minimum.y(), maximum.y()) };
}

QPointF ScrollView::rubberBanded(const QPointF& offset) const
{
    // Past an edge the content follows the finger half the way.
    QPointF clamped = clampedOffset(offset);
    // Example: a target 40 points above the top edge shows 20 points above it.
    QPointF result = clamped + (offset - clamped) / 2;
    // An axis that can't scroll keeps its current offset.
    if (!canScrollHorizontally())
        result.setX(contentOffset().x());
    if (!canScrollVertically())
        result.setY(contentOffset().y());
    return result;
}

void ScrollView::setContentOffset(const QPointF& offset, bool animated)
{
    // Any coasting or animation stops first, and an offset left by deceleration is clamped.
    stopMotion();
    if (!animated) {
        applyOffset(offset);
        return;
    }
    std::weak_ptr<View> weak = sharedView();
    // The delegate hears the end of the animation only if the view still exists.
    animateOffsetTo(offset, scrollAnimationDuration, [weak] {
        if (auto self = std::static_pointer_cast<ScrollView>(weak.lock()))
            if (auto delegate = self->scrollDelegate())
                delegate->scrollViewDidEndScrollingAnimation(*self);
    });
}

void ScrollView::applyOffset(const QPointF& offset)
{
    // An equal offset changes nothing and sends no report.
    if (offset == contentOffset())
        return;
    // Applied without animation so the offset takes effect at once, even inside an animation
    // block.
    View::performWithoutAnimation([&] { setBounds(QRectF(offset, bounds().size())); });
    // Each move keeps the indicators visible for indicatorLinger more seconds.
    m_indicatorsVisibleUntil = Clock::now() + indicatorLinger;
    contentOffsetDidChange();
    if (auto delegate = scrollDelegate())
        delegate->scrollViewDidScroll(*this);
}

void ScrollView::contentOffsetDidChange() { setNeedsLayout(); }

void ScrollView::scrollRectToVisible(const QRectF& rect, bool animated)
{
    QRectF visible = bounds();
    QPointF offset = visible.topLeft();
    // Each axis moves only as far as needed: with the visible area at 0 to 320 and a rect spanning
    // 300 to 400, the offset becomes 400 - 320 = 80.
    if (rect.left() < visible.left())
        offset.setX(rect.left());
    else if (rect.right() > visible.right())
        offset.setX(rect.right() - visible.width());
    if (rect.top() < visible.top())
        offset.setY(rect.top());
    else if (rect.bottom() > visible.bottom())
        offset.setY(rect.bottom() - visible.height());
    // Clamped so that a rect near the edge never scrolls past the content.
    setContentOffset(clampedOffset(offset), animated);
}

void ScrollView::shiftContentOffset(const QPointF& delta)
{
    // Moves the content without reports; the drag start and the animation endpoints shift too, so
    // a drag or animation in progress continues from the moved place.
    if (delta.isNull())
        return;
    m_dragStartOffset += delta;
    m_animationFrom += delta;
    m_animationTarget += delta;
    View::performWithoutAnimation([&] { setBounds(bounds().translated(delta)); });
    setNeedsDisplay();
}

void ScrollView::flashScrollIndicators()
{
    m_indicatorsVisibleUntil = Clock::now() + indicatorLinger;
    setNeedsDisplay();
}

void ScrollView::setZoomScale(double scale, bool)
{
    auto delegate = scrollDelegate();
    View* zoomed = delegate ? delegate->viewForZoomingInScrollView(*this) : nullptr;
    // The upper limit never goes below the minimum, so a reversed pair pins the scale to the
    // minimum.
    scale = std::clamp(scale, m_minimumZoomScale, std::max(m_minimumZoomScale, m_maximumZoomScale));
    m_zoomScale = scale;
    if (!zoomed)
        return;
    // The view is scaled about its center and then recentered so its scaled frame starts at the
    // origin: a 200-point view at scale 2 gets center 200 and content size 400.
    zoomed->setTransform(QTransform::fromScale(scale, scale));
    QSizeF size = zoomed->bounds().size() * scale;
    zoomed->setCenter(QPointF(size.width() / 2, size.height() / 2));
    setContentSize(size);
    // Clamped again because the new content size may have narrowed the allowed range.
    applyOffset(clampedOffset(contentOffset()));
    delegate->scrollViewDidZoom(*this);
}

void ScrollView::touchesBegan(const TouchSet& touches, const Event& event)
{
    // A touch on the scroll view itself also stops motion before the touch is forwarded.
    stopMotion();
    View::touchesBegan(touches, event);
}

void ScrollView::stopMotion()
{
    if (m_motionTimer) {
        m_motionTimer->invalidate();
        m_motionTimer.reset();
    }
    // Only a deceleration stopped midway snaps back inside the edges.
    if (m_decelerating) {
        m_decelerating = false;
        applyOffset(clampedOffset(contentOffset()));
    }
}

void ScrollView::handlePan(PanGestureRecognizer& pan)
{
    // Keeps the view alive while the delegate callbacks run.
    auto keepAlive = sharedView();
    auto delegate = scrollDelegate();
    switch (pan.state()) {
    case GestureRecognizerState::Began:
        m_dragging = true;
        m_dragStartOffset = contentOffset();
        if (delegate)
            delegate->scrollViewWillBeginDragging(*this);
        break;
    case GestureRecognizerState::Changed: {
        // The translation is subtracted: dragging the finger down 30 points lowers the offset by
        // 30.
        QPointF target = m_dragStartOffset - pan.translationInView(this);
        // Without bouncing, the offset stops at the edges.
        applyOffset(m_bounces ? rubberBanded(target) : clampedOffset(target));
        break;
    }
    case GestureRecognizerState::Ended:
    case GestureRecognizerState::Cancelled: {
        m_dragging = false;
        m_tracking = false;
        // The velocity is negated into offset terms; a cancelled drag gets none.
        QPointF velocity = pan.state() == GestureRecognizerState::Ended ? -pan.velocityInView(this) : QPointF();
        if (!canScrollHorizontally())
            velocity.setX(0);
        if (!canScrollVertically())
            velocity.setY(0);
        bool outside = clampedOffset(contentOffset()) != contentOffset();
        bool moving = std::hypot(velocity.x(), velocity.y()) > flickSpeed;
        // Paging, an offset outside the edges or a flick all lead to deceleration, and the
        // delegate learns this through willDecelerate.
        bool willDecelerate = m_pagingEnabled || outside || moving;
        if (delegate)
            delegate->scrollViewDidEndDragging(*this, willDecelerate);
        if (!willDecelerate)
            break;
        m_decelerating = true;
        if (delegate)
            delegate->scrollViewWillBeginDecelerating(*this);
        // Paging and slow releases animate to a fixed target; only a flick without paging coasts.
        if (m_pagingEnabled || !moving) {
            std::weak_ptr<View> weak = sharedView();
            QPointF target = m_pagingEnabled ? pageTarget(velocity) : clampedOffset(contentOffset());
            animateOffsetTo(target, scrollAnimationDuration, [weak] {
                if (auto self = std::static_pointer_cast<ScrollView>(weak.lock()))
                    self->finishDecelerating();
            });
        } else {
            startDeceleration(velocity);
        }
        break;
    }
    default:
        break;
    }
}

QPointF ScrollView::pageTarget(const QPointF& velocity) const
{
    // The nearest page, or one page on from where the drag began when the release was a flick.
    auto axis = [](double position, double start, double pageLength, double speed, double minimum, double maximum) {
        // A zero-size page leaves the axis where it is.
        if (pageLength <= 0)
            return position;
        double startPage = std::round(start / pageLength);
        double target = std::round(position / pageLength);
        // A fast release moves exactly one page from the page the drag began on: with 320-point
        // pages, a drag begun at 0 and released at 100 at speed 400 goes to 320, while at speed
        // 200 it rounds back to 0.
        if (speed > pageFlickSpeed)
            target = startPage + 1;
        else if (speed < -pageFlickSpeed)
            target = startPage - 1;
        return std::clamp(target * pageLength, minimum, maximum);
    };
    QSizeF page = bounds().size();
    QPointF offset = contentOffset();
    QPointF minimum = minimumContentOffset();
    QPointF maximum = maximumContentOffset();
    return { axis(offset.x(), m_dragStartOffset.x(), page.width(), velocity.x(), minimum.x(), maximum.x()),
        axis(offset.y(), m_dragStartOffset.y(), page.height(), velocity.y(), minimum.y(), maximum.y()) };
}

void ScrollView::startDeceleration(const QPointF& velocity)
{
    // Velocity is in offset points per second.
    m_velocity = velocity;
    m_lastStepTime = Clock::now();
    std::weak_ptr<View> weak = sharedView();
    m_motionTimer = Timer::scheduled(frameInterval, true, [weak](Timer&) {
        if (auto self = std::static_pointer_cast<ScrollView>(weak.lock()))
            self->decelerationStep();
    });
}

void ScrollView::decelerationStep()
{
    double now = Clock::now();
    double dt = now - m_lastStepTime;
    m_lastStepTime = now;
    // The rate applies per millisecond: at a rate of 0.998, a 16 ms step multiplies the speed by
    // about 0.968.
    m_velocity *= std::pow(m_decelerationRate, dt * 1000);
    QPointF next = contentOffset() + m_velocity * dt;
    QPointF clamped = clampedOffset(next);
    bool resting = std::hypot(m_velocity.x(), m_velocity.y()) < restingSpeed;
    // Coasting ends when the next step would cross an edge or the speed has fallen below
    // restingSpeed.
    if (clamped != next || resting) {
        if (m_motionTimer) {
            m_motionTimer->invalidate();
            m_motionTimer.reset();
        }
        if (clamped != next && m_bounces) {
            // Past the edge: overshoot a little and spring back.
            applyOffset(rubberBanded(contentOffset() + m_velocity * 0.05));
            std::weak_ptr<View> weak = sharedView();
            animateOffsetTo(clamped, scrollAnimationDuration, [weak] {
                if (auto self = std::static_pointer_cast<ScrollView>(weak.lock()))
                    self->finishDecelerating();
            });
            return;
        }
        // Without bouncing, the content stops exactly at the edge.
        applyOffset(clamped);
        finishDecelerating();
        return;
    }
    applyOffset(next);
}

void ScrollView::finishDecelerating()
{
    // Reports only when a deceleration was running, and only once for it.
    bool was = m_decelerating;
    m_decelerating = false;
    if (was)
        if (auto delegate = scrollDelegate())
            delegate->scrollViewDidEndDecelerating(*this);
}

void ScrollView::animateOffsetTo(const QPointF& target, double duration, std::function<void()> done)
{
    // Any previous motion stops, and the new one starts from the current offset.
    if (m_motionTimer)
        m_motionTimer->invalidate();
    m_animationFrom = contentOffset();
    m_animationTarget = target;
    double start = Clock::now();
    std::weak_ptr<View> weak = sharedView();
    m_motionTimer = Timer::scheduled(frameInterval, true, [weak, start, duration, done](Timer& timer) {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self) {
            timer.invalidate();
            return;
        }
        // The start and target are read from the members on every frame, so shiftContentOffset can
        // move them mid-animation.
        const QPointF from = self->m_animationFrom;
        const QPointF target = self->m_animationTarget;
        // A zero duration jumps to the target on the first tick.
        double t = duration > 0 ? (Clock::now() - start) / duration : 1;
        if (t < 1) {
            self->applyOffset(from + (target - from) * easeOut(t));
            return;
        }
        timer.invalidate();
        // The timer is released before the done callback, which may start a new motion.
        self->m_motionTimer.reset();
        self->applyOffset(target);
        if (done)
            done();
    });
}

void ScrollView::drawRect(QPainter& painter, const QRectF& rect)
{
    // Indicators show while dragging, while decelerating, and until indicatorLinger seconds after
    // the last move.
    if (Clock::now() >= m_indicatorsVisibleUntil && !m_dragging && !m_decelerating)
        return;
    // The indicators are drawn under the content here; they show through at the edge where
    // content rarely reaches.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 110));
    if (m_showsVerticalIndicator && m_contentSize.height() > rect.height()) {
        // Length is the visible share of the view height, at least 20 points: a 400-point view
        // over 1600 points of content gives 100.
        double length = std::max(20.0, rect.height() * rect.height() / m_contentSize.height());
        double travel = rect.height() - length;
        // The position along the track follows the offset's place between minimum and maximum; the
        // divisor is at least 1, so equal limits never divide by zero.
        double fraction = std::clamp((rect.top() - minimumContentOffset().y()) / std::max(1.0, maximumContentOffset().y() - minimumContentOffset().y()), 0.0, 1.0);
        painter.drawRoundedRect(QRectF(rect.right() - 5, rect.top() + fraction * travel, 3, length), 1.5, 1.5);
    }
    painter.restore();
}
