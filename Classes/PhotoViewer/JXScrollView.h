#pragma once

// The photo browser's paging view: one page per photo, the centre page with a neighbour on
// each side (a ring of three slots), a rubber-band drag between pages, pinch and double-tap
// zoom of the centre page, a glide after a zoomed picture is let go, and every release
// finished by its own timer-driven ease-out animation.
//
// The centre page's placement is kept as "page edges": how far each of its four edges lies
// from its fitted frame (the picture scaled to fit the view, centred). Equal left and right
// (and top and bottom) values shift the page; different ones stretch it, which is zooming.
// Everything else — zoom factor, pinched, pulled, flicked, where a release goes — follows
// from these four numbers, so gestures and animations only ever change edges.
//
// Main thread only. Timers run on the run-loop clock.

#include "Classes/PhotoViewer/JXScrollViewDataSource.h"
#include "Classes/PhotoViewer/JXScrollViewDelegate.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <array>
#include <map>

class Timer;

class JXScrollView : public View {
public:
    static constexpr int kOffscreenPages = 1;
    static constexpr double kDefaultPageSpacing = 40.0;
    static constexpr double kFlickThreshold = 60.0;
    static constexpr double kResistance = 0.15;
    static constexpr int kInvalidIndex = -1;
    static constexpr double kIncreaseSpeed = 1.5;
    static constexpr double kFrameDuration = 0.025;
    static constexpr double kFlickDuration = 0.4;
    static constexpr double kBounceDuration = 0.3;
    static constexpr double kTapDelay = 0.2;
    // Reused pages kept beyond the ring; more would only hold memory.
    static constexpr size_t kMaxQueuedPages = 3;

    explicit JXScrollView(const QRectF& frame = {});
    ~JXScrollView() override;

    std::shared_ptr<JXScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<JXScrollViewDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<JXScrollViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<JXScrollViewDataSource> dataSource);

    void reloadData();
    int numberOfPages() const;
    int centerPageIndex() const { return m_centerPageIndex; }
    void setCenterPageIndex(int index);
    std::shared_ptr<View> centerPage();
    // The page when it is in the ring now; never makes one.
    std::shared_ptr<View> pageAtIndex(int index) const;
    std::map<int, std::shared_ptr<View>> visiblePages();
    std::shared_ptr<View> dequeueReusablePage();

    bool scrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool zoomEnabled() const { return m_zoomEnabled; }
    void setZoomEnabled(bool enabled) { m_zoomEnabled = enabled; }
    bool rotateEnabled() const { return m_rotateEnabled; }
    void setRotateEnabled(bool enabled) { m_rotateEnabled = enabled; }
    double pageSpacing() const { return m_pageSpacing; }
    void setPageSpacing(double spacing) { m_pageSpacing = spacing; }
    double holdsAfterTouchingForInterval() const { return m_holdsAfterTouchingForInterval; }
    void setHoldsAfterTouchingForInterval(double seconds) { m_holdsAfterTouchingForInterval = seconds; }
    double maximumZoomScale() const { return m_maximumZoomScale; }
    void setMaximumZoomScale(double scale) { m_maximumZoomScale = scale; }
    double decelerationRate() const { return m_decelerationRate; }
    void setDecelerationRate(double rate) { m_decelerationRate = rate; }
    int orientation() const { return m_orientation; }
    void setOrientation(int orientation) { setOrientation(orientation, true); }
    void setOrientation(int orientation, bool animated);

    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    bool isZooming() const { return m_zooming; }
    // True while a two-finger pinch is being executed.
    bool zooming() const { return m_executingZoomGesture; }
    bool holding() const { return m_holding; }
    bool isAnimating() const { return m_animationTimer != nullptr; }

    // Zoom. The scale is the centre page's stretched width over the view's width.
    double zoomScale() const;
    void setZoomScale(double scale) { setZoomScale(scale, true); }
    void setZoomScale(double scale, bool animated);
    void setZoomScale(double scale, const QPointF& withPoint, bool animated);
    void zoomToFit();
    void zoomToDistance(double distance);
    void cancelTouches();

    // The edges model, readable for the screen and for tests.
    const EdgeInsets& pageEdges() const { return m_pageEdges; }
    // Places the centre page at once (no animation, no resistance).
    void setPageEdges(const EdgeInsets& edges);
    const EdgeInsets& pageStartEdges() const { return m_pageStartEdges; }
    const QPointF& inertiaSpeed() const { return m_inertiaSpeed; }
    unsigned touchCount() const { return m_touchCount; }
    // The page's frame when it is not moved or zoomed.
    QRectF frameOfPageAtIndex(int index) const;
    // The ring slot of page `index` relative to centre `relativeToIndex`; -1 when outside.
    int arrayIndexForPageIndex(int index, int relativeToIndex) const;
    bool isZoomed() const;
    bool isPinched() const;
    bool isPulled() const;
    bool isFlicked() const;
    bool isDraggingFromTheEdge() const;
    int realPageIndex() const;
    // The change a release applies to the page edges, and its duration.
    EdgeInsets pageEdgesForAnimation() const;
    double releaseAnimationDuration() const { return isFlicked() ? kFlickDuration : kBounceDuration; }

    // Edge arithmetic (no state).
    static double resist(double current, double proposed, double limit);
    static double easedProgress(double elapsed, double duration);
    EdgeInsets resistPageEdges(const EdgeInsets& proposed) const;
    EdgeInsets squareEdgesUsingZoomScale(double scale, const QPointF& anchor) const;
    static EdgeInsets squareTouchEdges(const EdgeInsets& edges) { return edges; }
    static EdgeInsets constrainEdges(const EdgeInsets& edges, double toWidth, const QSizeF& viewSize);
    static EdgeInsets zoomPageEdgesTo(const QPointF&) { return {}; }

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    void didMoveToSuperview() override;

private:
    double pageWidth() const;
    double pageHeight() const;
    bool isFlipped() const { return m_orientation == 2 || m_orientation == 4; }
    bool isFirstPage() const { return m_centerPageIndex == 0; }
    bool isLastPage() const { return m_centerPageIndex + 1 >= numberOfPages(); }
    double zoomFactorOf(const EdgeInsets& edges) const;
    QSizeF naturalSizeOfPageAtIndex(int index) const;
    static QRectF fittedFrame(const QSizeF& natural, const QSizeF& pageSize);
    static bool isStretch(const EdgeInsets& edges) { return edges.left != edges.right || edges.top != edges.bottom; }
    static double overflowForFrame(const QRectF& frame) { return frame.x() < 0 ? -frame.x() : 0; }
    QTransform rotationTransform() const;

    std::shared_ptr<View> pageAtIndex(int index, bool create);
    void enqueuePageAtSlot(int slot);
    void layoutPage();
    void layoutAdjacentPages();
    static void relayoutIfMovedVertically(View& page, double oldY);
    void moveToPageAtIndex(int index, bool resetEdges);
    void adjustPageEdgesForPageAtIndex(int index);
    void followPageSize();
    void finishAnimationNow();

    void startAnimationTo(const EdgeInsets& change, double duration);
    void animationStep();
    void stopAnimation(bool reset);
    void startReleaseAnimation();
    void inertiaStep();
    void updateZooming(const EdgeInsets& edges);
    bool canZoom() const;
    EdgeInsets pinchEdges();

    QPointF touchLocation(const Touch& touch) const;
    bool trackTouch(const std::shared_ptr<Touch>& touch);
    std::shared_ptr<Touch> untrackTouch(const Touch* touch);
    void dropEndedTouches();
    void cancelTapTimer();
    void cancelHoldingTimer();
    void endDragging(bool willDecelerate);

    int m_centerPageIndex { 0 };
    int m_visiblePageIndex { kInvalidIndex };
    bool m_scrollEnabled { true };
    bool m_zoomEnabled { true };
    bool m_rotateEnabled { true };
    double m_pageSpacing { kDefaultPageSpacing };
    double m_holdsAfterTouchingForInterval { 0 };
    int m_orientation { 1 };
    std::weak_ptr<JXScrollViewDelegate> m_delegate;
    std::weak_ptr<JXScrollViewDataSource> m_dataSource;
    std::array<std::shared_ptr<View>, 3> m_pages;
    std::vector<std::shared_ptr<View>> m_pageQueue;
    int m_maxPages { 1 + 2 * kOffscreenPages };
    int m_pageArrayIndex { 0 };
    // Held weakly: the pending tap holds its touch, and the touch may hold this view.
    std::weak_ptr<Timer> m_tapTimer;
    std::shared_ptr<Timer> m_holdingTimer;
    std::shared_ptr<Timer> m_animationTimer;
    double m_animationStartTime { 0 };
    double m_animationDuration { 0 };
    EdgeInsets m_animateEdges;
    QPointF m_inertiaSpeed;
    QPointF m_renewPosition;
    double m_maximumZoomScale { 4.0 };
    QPointF m_centerOfFingers;
    double m_actualDistanceBetweenFingers { 0 };
    double m_distanceBetweenFingers { 0 };
    double m_decelerationRate { 0.9 };
    EdgeInsets m_pageEdges;
    // The page size the edges were last laid out for: the edges are points of that size.
    QSizeF m_laidOutPageSize;
    EdgeInsets m_pageStartEdges;
    EdgeInsets m_touchEdges;
    EdgeInsets m_touchStartEdges;
    unsigned m_touchCount { 0 };
    std::shared_ptr<Touch> m_touch1;
    std::shared_ptr<Touch> m_touch2;
    bool m_dragging { false };
    bool m_decelerating { false };
    bool m_zooming { false };
    bool m_executingZoomGesture { false };
    bool m_holding { false };
};
