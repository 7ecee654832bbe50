#pragma once

// A view whose bounds origin (the content offset) moves over a larger content size. A drag
// scrolls it; past the edges it bounces (half the finger's way) when bouncing is on and springs
// back on release; a flick keeps it moving and slowing down (deceleration), or, with paging,
// settles on the nearest page in the flick's direction. All motion runs from Timer ticks on the
// run-loop clock, and every offset change reports scrollViewDidScroll.
//
// Touches on content, as on the phone. With delay-content-touches (the default) a touch that
// lands on the content is held back from it for contentTouchDelay of clock time:
//  - a finger that moves far enough to drag before then is the scroll view's alone: the
//    content never sees the touch (no began, no ended), so a flick never taps what it began on;
//  - a finger that lifts before then gives the content its began and its ended at once (a tap);
//  - once the delay has passed the content gets the began and tracks the touch.
// Content that is tracking a touch keeps it when cancel-content-touches is off: the scroll view
// does not scroll for that touch. With it on (the default), a drag that begins takes the touch
// over and the content gets touchesCancelled (a control's cancelTracking).
// Touches on the scroll view itself (not on a subview) never count as the content's.

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <functional>

class PanGestureRecognizer;
class ScrollViewDelegate;
class Timer;

class ScrollView : public View {
public:
    // How long a touch is held back from the content before the content sees it.
    static constexpr double contentTouchDelay = 0.15;
    static constexpr double decelerationRateNormal = 0.998;
    static constexpr double decelerationRateFast = 0.99;
    // Duration of animated offset changes, paging and springing back.
    static constexpr double scrollAnimationDuration = 0.3;

    explicit ScrollView(const QRectF& frame = {});
    ~ScrollView() override;

    QPointF contentOffset() const { return bounds().topLeft(); }
    void setContentOffset(const QPointF& offset, bool animated = false);
    const QSizeF& contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF& size);
    const EdgeInsets& contentInset() const { return m_contentInset; }
    void setContentInset(const EdgeInsets& insets);
    // The offsets the content may rest at.
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool bounces) { m_alwaysBounceVertical = bounces; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool bounces) { m_alwaysBounceHorizontal = bounces; }
    bool showsVerticalScrollIndicator() const { return m_showsVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVerticalIndicator = shows; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontalIndicator = shows; }
    double decelerationRate() const { return m_decelerationRate; }
    void setDecelerationRate(double rate) { m_decelerationRate = rate; }
    bool canCancelContentTouches() const { return m_canCancelContentTouches; }
    void setCanCancelContentTouches(bool cancels);
    bool delaysContentTouches() const { return m_delaysContentTouches; }
    void setDelaysContentTouches(bool delays);
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool scrolls) { m_scrollsToTop = scrolls; }

    // Zooming of the delegate's view for zooming.
    double zoomScale() const { return m_zoomScale; }
    void setZoomScale(double scale, bool animated = false);
    double minimumZoomScale() const { return m_minimumZoomScale; }
    void setMinimumZoomScale(double scale) { m_minimumZoomScale = scale; }
    double maximumZoomScale() const { return m_maximumZoomScale; }
    void setMaximumZoomScale(double scale) { m_maximumZoomScale = scale; }

    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }

    void scrollRectToVisible(const QRectF& rect, bool animated);
    void flashScrollIndicators();

    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { m_scrollDelegate = std::move(delegate); }
    std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return m_scrollDelegate.lock(); }
    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer() const { return m_pan; }

    void drawRect(QPainter& painter, const QRectF& rect) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;

protected:
    // Every change of the offset ends here; subclasses (tables) lay out what became visible.
    virtual void contentOffsetDidChange();
    // Whether a touch may become a drag of this view (a table's reorder handles answer no).
    virtual bool touchMayScroll(const Touch&) const { return true; }
    // The content moved by `delta` under the viewport (a text's estimated heights became real):
    // the offset follows it, and so do a drag and an offset animation in progress, so what
    // shows stays still. Nothing is reported: nothing moved on screen.
    void shiftContentOffset(const QPointF& delta);

private:
    void handlePan(PanGestureRecognizer& pan);
    void startDeceleration(const QPointF& velocity);
    void decelerationStep();
    void animateOffsetTo(const QPointF& target, double duration, std::function<void()> done);
    void stopMotion();
    void applyOffset(const QPointF& offset);
    QPointF clampedOffset(const QPointF& offset) const;
    QPointF rubberBanded(const QPointF& offset) const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    bool isContentTrackingTouch() const;
    QPointF pageTarget(const QPointF& velocity) const;
    void finishDecelerating();

    QSizeF m_contentSize;
    EdgeInsets m_contentInset;
    bool m_scrollEnabled { true };
    bool m_pagingEnabled { false };
    bool m_bounces { true };
    bool m_alwaysBounceVertical { false };
    bool m_alwaysBounceHorizontal { false };
    bool m_showsVerticalIndicator { true };
    bool m_showsHorizontalIndicator { true };
    double m_decelerationRate { decelerationRateNormal };
    bool m_canCancelContentTouches { true };
    bool m_delaysContentTouches { true };
    bool m_scrollsToTop { true };
    double m_zoomScale { 1 };
    double m_minimumZoomScale { 1 };
    double m_maximumZoomScale { 1 };
    bool m_tracking { false };
    bool m_dragging { false };
    bool m_decelerating { false };
    double m_indicatorsVisibleUntil { 0 };
    QPointF m_dragStartOffset;
    QPointF m_animationFrom;
    QPointF m_animationTarget;
    QPointF m_velocity;
    double m_lastStepTime { 0 };
    std::shared_ptr<Timer> m_motionTimer;
    std::shared_ptr<PanGestureRecognizer> m_pan;
    std::weak_ptr<ScrollViewDelegate> m_scrollDelegate;
};
