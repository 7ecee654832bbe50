/*
 * A paging photo scroller that keeps a small ring of page views around a centre page and lays that
 * page out from four edge offsets (m_pageEdges), which hold both panning and zoom at once. The
 * touch handlers turn one or two fingers into proposed edges, damp them through resistPageEdges
 * and store them. On release, a timer either animates the edges towards the target from
 * pageEdgesForAnimation or lets them glide in inertiaStep. When either ends, stopAnimation asks
 * realPageIndex which page the edges now show, and moveToPageAtIndex shifts the ring and the edges
 * to that page. The data source supplies the page count, the page views and their natural sizes;
 * the delegate hears about dragging, zooming, holding, taps and page changes.
 */
#include "Classes/PhotoViewer/JXScrollView.h"

#include "platform/core/Clock.h"
#include "platform/core/Timer.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// Edge offsets combine one component at a time; the animation engine uses + and * to add a
// fraction of a change to its start edges.
EdgeInsets operator+(const EdgeInsets& a, const EdgeInsets& b)
{
    return { a.top + b.top, a.left + b.left, a.bottom + b.bottom, a.right + b.right };
}

EdgeInsets operator-(const EdgeInsets& a, const EdgeInsets& b)
{
    return { a.top - b.top, a.left - b.left, a.bottom - b.bottom, a.right - b.right };
}

EdgeInsets operator*(const EdgeInsets& a, double factor)
{
    return { a.top * factor, a.left * factor, a.bottom * factor, a.right * factor };
}

// A finger at one point becomes a zero-size box: top and bottom both take y, and left and right
// both take x. stretchTouchEdges can then grow that box to hold a second finger.
EdgeInsets edgesForPoint(const QPointF& point) { return { point.y(), point.x(), point.y(), point.x() }; }

// Grows the box to take in the point. Fingers at (10,50) and (90,20) give top 20, left 10, bottom
// 50 and right 90.
EdgeInsets stretchTouchEdges(const EdgeInsets& edges, const QPointF& point)
{
    return { std::min(edges.top, point.y()), std::min(edges.left, point.x()), std::max(edges.bottom, point.y()),
        std::max(edges.right, point.x()) };
}

double distanceBetween(const QPointF& a, const QPointF& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

}

// Clipping hides the parts of a zoomed page and its neighbours that reach past the bounds.
// Multiple touch is needed for the two-finger pinch.
JXScrollView::JXScrollView(const QRectF& frame)
    : View(frame)
{
    setClipsToBounds(true);
    setMultipleTouchEnabled(true);
    setUserInteractionEnabled(true);
}

JXScrollView::~JXScrollView()
{
    // The tap timer is reached through a weak handle in cancelTapTimer. The holding and animation
    // timers are held here and are invalidated whenever they are set.
    cancelTapTimer();
    for (auto* timer : { &m_holdingTimer, &m_animationTimer })
        if (*timer)
            (*timer)->invalidate();
}

void JXScrollView::setDataSource(std::weak_ptr<JXScrollViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    // Reloading empties the ring and zeroes the edges, so pages from the new source start fitted
    // and unzoomed.
    reloadData();
}

// Geometry.

double JXScrollView::pageWidth() const
{
    // Orientations 3 and 4 are the quarter turns in rotationTransform, so the page's width runs
    // along the view's height. touchLocation and layoutPage swap x and y in the same cases, so
    // every edge calculation works in page axes.
    return (m_orientation == 3 || m_orientation == 4) ? bounds().height() : bounds().width();
}

double JXScrollView::pageHeight() const
{
    return (m_orientation == 3 || m_orientation == 4) ? bounds().width() : bounds().height();
}

int JXScrollView::numberOfPages() const
{
    auto source = dataSource();
    // The data source takes a non-const reference, hence the const_cast. With no source there are
    // no pages.
    return source ? source->numberOfPagesInScrollView(const_cast<JXScrollView&>(*this)) : 0;
}

double JXScrollView::zoomFactorOf(const EdgeInsets& edges) const
{
    const double width = pageWidth();
    // The stretched width is width - left + right, and the factor is that width over the page
    // width. Left -100 and right 100 on a 400-wide page give 600 / 400 = 1.5. A zero width counts
    // as 1, meaning no zoom.
    return width > 0 ? (width - edges.left + edges.right) / width : 1.0;
}

void JXScrollView::setPageEdges(const EdgeInsets& edges)
{
    // The start edges are set as well, so a gesture or animation that begins next measures from
    // these edges.
    m_pageEdges = m_pageStartEdges = edges;
    updateZooming(edges);
    setNeedsLayout();
}

double JXScrollView::zoomScale() const { return zoomFactorOf(m_pageEdges); }

bool JXScrollView::isZoomed() const { return isStretch(m_pageEdges); }

// The right edge lies left of the left edge's offset, so the page is narrower than its fitted
// width, as when two fingers close past fit.
bool JXScrollView::isPinched() const { return m_pageEdges.right - m_pageEdges.left < 0; }

bool JXScrollView::isPulled() const
{
    // Any edge moved inward opens a gap between the page and the view's border; a release
    // animation closes such gaps.
    return m_pageEdges.left > 0 || m_pageEdges.top > 0 || m_pageEdges.right < 0 || m_pageEdges.bottom < 0;
}

bool JXScrollView::isDraggingFromTheEdge() const
{
    // A negative left on the last page, or a positive left on the first, means the drag pulls
    // towards a page that does not exist.
    return (m_pageEdges.left < 0 && isLastPage()) || (m_pageEdges.left > 0 && isFirstPage());
}

bool JXScrollView::isFlicked() const
{
    // When flipped the pages run the other way, so the first and last pages swap roles.
    const bool atStart = isFlipped() ? isLastPage() : isFirstPage();
    const bool atEnd = isFlipped() ? isFirstPage() : isLastPage();
    // A release turns the page only past kFlickThreshold and only when a page exists on that side.
    // realPageIndex applies the same rule to pick the new centre.
    return (m_pageEdges.left > kFlickThreshold && !atStart) || (m_pageEdges.right < -kFlickThreshold && !atEnd);
}

QSizeF JXScrollView::naturalSizeOfPageAtIndex(int index) const
{
    auto source = dataSource();
    if (source && index >= 0 && index < numberOfPages())
        return source->scrollViewSizeOfPageAtIndex(const_cast<JXScrollView&>(*this), index);
    // An index out of range or a missing source gives an empty size, which fittedFrame turns into
    // the whole page area.
    return {};
}

QRectF JXScrollView::fittedFrame(const QSizeF& natural, const QSizeF& pageSize)
{
    const double width = pageSize.width();
    const double height = pageSize.height();
    if (natural.width() <= 0 || natural.height() <= 0 || width <= 0 || height <= 0)
        return { 0, 0, width, height };
    // Aspect fit, centred. A 1000x500 picture in a 400x800 page has the wider ratio (2 > 0.5), so
    // it becomes 400x200 at (0, 300).
    QSizeF fitted = natural.width() / natural.height() > width / height
        ? QSizeF(width, width * natural.height() / natural.width())
        : QSizeF(height * natural.width() / natural.height(), height);
    return { (width - fitted.width()) / 2, (height - fitted.height()) / 2, fitted.width(), fitted.height() };
}

QRectF JXScrollView::frameOfPageAtIndex(int index) const
{
    return fittedFrame(naturalSizeOfPageAtIndex(index), QSizeF(pageWidth(), pageHeight()));
}

QTransform JXScrollView::rotationTransform() const
{
    QTransform rotation;
    // Orientation 2 turns the page half a turn, 3 a quarter and 4 three quarters; every other
    // value leaves it unrotated.
    switch (m_orientation) {
    case 2:
        rotation.rotateRadians(-std::numbers::pi);
        break;
    case 3:
        rotation.rotateRadians(std::numbers::pi / 2);
        break;
    case 4:
        rotation.rotateRadians(3 * std::numbers::pi / 2);
        break;
    default:
        break;
    }
    return rotation;
}

// The page ring.

int JXScrollView::arrayIndexForPageIndex(int index, int relativeToIndex) const
{
    const int count = numberOfPages();
    // A page further than kOffscreenPages from the reference index has no slot, and neither does
    // an index outside the page range.
    if (count == 0 || index < 0 || index >= count || std::abs(index - relativeToIndex) > kOffscreenPages)
        return -1;
    // Slots are kept relative to m_pageArrayIndex, the centre's slot, and wrap round the ring.
    // With the centre in slot 0, the page before it lands in slot m_maxPages - 1.
    int slot = m_pageArrayIndex + (index - relativeToIndex);
    while (slot < 0)
        slot += m_maxPages;
    while (slot >= m_maxPages)
        slot -= m_maxPages;
    return slot;
}

std::shared_ptr<View> JXScrollView::pageAtIndex(int index) const
{
    int slot = arrayIndexForPageIndex(index, m_centerPageIndex);
    // This const lookup never creates a view; an empty slot gives null.
    return slot < 0 ? nullptr : m_pages[size_t(slot)];
}

std::shared_ptr<View> JXScrollView::pageAtIndex(int index, bool create)
{
    int slot = arrayIndexForPageIndex(index, m_centerPageIndex);
    if (slot < 0)
        return nullptr;
    auto& page = m_pages[size_t(slot)];
    // An existing view is returned as is. A missing one is fetched from the data source only when
    // create is set, so layout may create views but plain lookups never do.
    if (page || !create)
        return page;
    auto source = dataSource();
    if (!source)
        return nullptr;
    auto made = source->scrollViewPageAtIndex(*this, index);
    if (!made)
        return nullptr;
    // The page takes touches itself; updateZooming switches the centre page's interaction off
    // while a zoom is in progress.
    made->setMultipleTouchEnabled(true);
    made->setUserInteractionEnabled(true);
    addSubview(made);
    m_pages[size_t(slot)] = made;
    return made;
}

std::shared_ptr<View> JXScrollView::centerPage() { return pageAtIndex(m_centerPageIndex, true); }

std::map<int, std::shared_ptr<View>> JXScrollView::visiblePages()
{
    std::map<int, std::shared_ptr<View>> pages;
    // Every index within kOffscreenPages of the centre is tried, and those outside the page range
    // are skipped because pageAtIndex returns null for them.
    for (int index = m_centerPageIndex - kOffscreenPages; index <= m_centerPageIndex + kOffscreenPages; ++index)
        if (auto page = pageAtIndex(index, true))
            pages[index] = page;
    return pages;
}

std::shared_ptr<View> JXScrollView::dequeueReusablePage()
{
    if (m_pageQueue.empty())
        return nullptr;
    // The queue is used last in, first out, so the page removed most recently is handed out first.
    auto page = m_pageQueue.back();
    m_pageQueue.pop_back();
    return page;
}

void JXScrollView::enqueuePageAtSlot(int slot)
{
    if (slot < 0)
        return;
    // The view is taken out of its slot and the slot is left empty before the view leaves the view
    // tree. Past kMaxQueuedPages, removed views are simply released.
    auto page = std::move(m_pages[size_t(slot)]);
    m_pages[size_t(slot)].reset();
    if (!page)
        return;
    page->removeFromSuperview();
    if (m_pageQueue.size() < kMaxQueuedPages)
        m_pageQueue.push_back(page);
}

void JXScrollView::reloadData()
{
    if (!dataSource())
        return;
    for (int slot = 0; slot < m_maxPages; ++slot)
        enqueuePageAtSlot(slot);
    // Clearing the visible index makes the next layout report the centre page to the delegate
    // again, even when its index did not change.
    m_visiblePageIndex = kInvalidIndex;
    m_pageEdges = m_pageStartEdges = {};
    // cancelTouches stops any animation with reset set and forgets both fingers, so no gesture
    // goes on with pages that have been replaced.
    cancelTouches();
    setNeedsLayout();
}

// While fingers are down the edges are not zeroed but shifted to the new centre, so the page under
// the fingers does not jump.
void JXScrollView::setCenterPageIndex(int index) { moveToPageAtIndex(index, m_touchCount == 0); }

void JXScrollView::moveToPageAtIndex(int index, bool resetEdges)
{
    // Resetting zeroes the edges of whatever page ends up centred. Without a reset, edges change
    // only when the centre really changes, and they are re-expressed for the new centre by
    // adjustPageEdgesForPageAtIndex.
    if (resetEdges) {
        m_pageStartEdges = m_pageEdges = {};
        m_zooming = false;
        setNeedsLayout();
    } else if (index != m_centerPageIndex) {
        adjustPageEdgesForPageAtIndex(index);
        m_zooming = false;
    }
    if (index == m_centerPageIndex)
        return;
    // The slot the new centre has in the ring as it stands; one outside the ring (-1) wraps
    // round to the last slot.
    const int slot = arrayIndexForPageIndex(index, m_centerPageIndex);
    // A jump beyond the ring's reach drops every page. A step of one drops only the page on the
    // far side of the old centre, whose slot the ring can reuse for the new neighbour. Other steps
    // keep every slot.
    if (std::abs(index - m_centerPageIndex) > kOffscreenPages)
        reloadData();
    else if (index == m_centerPageIndex + 1)
        enqueuePageAtSlot(arrayIndexForPageIndex(m_centerPageIndex - 1, m_centerPageIndex));
    else if (index == m_centerPageIndex - 1)
        enqueuePageAtSlot(arrayIndexForPageIndex(m_centerPageIndex + 1, m_centerPageIndex));
    // m_pageArrayIndex must be updated before m_centerPageIndex changes, because slot lookups
    // depend on both values.
    m_pageArrayIndex = slot < 0 ? m_maxPages - 1 : slot;
    m_centerPageIndex = index;
    setNeedsLayout();
}

void JXScrollView::adjustPageEdgesForPageAtIndex(int index)
{
    // The edges must move by one whole page stride so that the page being entered keeps its place
    // on screen when it becomes the centre.
    const double zoom = zoomScale();
    const double centerOverflow = overflowForFrame(frameOfPageAtIndex(m_centerPageIndex)) * zoom;
    const double pageOverflow = overflowForFrame(frameOfPageAtIndex(index));
    double direction = index < m_centerPageIndex ? 1 : -1;
    if (isFlipped())
        direction = -direction;
    // The stride is the page width plus the spacing plus the overflow of both pages, with the old
    // centre's overflow scaled by its zoom. Its sign points from the new centre back towards the
    // old one and reverses when flipped.
    const double offset = (pageWidth() + m_pageSpacing + centerOverflow + pageOverflow) * direction;
    EdgeInsets adjusted;
    if (!isFlipped()) {
        // Each side takes the edge that moved in the direction of the turn, falling back to the
        // other one. When both sides take the same value the result carries no zoom, only the
        // sideways shift.
        adjusted.left = (m_pageEdges.left > 0 ? m_pageEdges.left : m_pageEdges.right) - offset;
        adjusted.right = (m_pageEdges.right < 0 ? m_pageEdges.right : m_pageEdges.left) - offset;
    } else {
        adjusted.left = (m_pageEdges.left < 0 ? m_pageEdges.left : m_pageEdges.right) - offset;
        adjusted.right = (m_pageEdges.right > 0 ? m_pageEdges.right : m_pageEdges.left) - offset;
    }
    m_pageEdges = m_pageStartEdges = adjusted;
}

int JXScrollView::realPageIndex() const
{
    // A pinched page never turns over; it stays the centre and the release restores it.
    if (isPinched())
        return m_centerPageIndex;
    if (!isFlipped()) {
        if (m_pageEdges.left > kFlickThreshold && !isFirstPage())
            return m_centerPageIndex - 1;
        if (m_pageEdges.right < -kFlickThreshold && !isLastPage())
            return m_centerPageIndex + 1;
    } else {
        if (m_pageEdges.left > kFlickThreshold && !isLastPage())
            return m_centerPageIndex + 1;
        if (m_pageEdges.right < -kFlickThreshold && !isFirstPage())
            return m_centerPageIndex - 1;
    }
    return m_centerPageIndex;
}

// Layout.

// The edges are points of the page size they were made for. When that size changes (the
// interface turned, or the view's own orientation), a zoomed picture keeps its zoom factor and
// the point of it that lay at the centre of the view; the zoomed page still covers the view,
// so the picture stays on screen. A page that was not zoomed goes back to its fitted place.
void JXScrollView::followPageSize()
{
    const QSizeF size(pageWidth(), pageHeight());
    const QSizeF old = std::exchange(m_laidOutPageSize, size);
    // Sizes that are unknown, empty or unchanged need nothing; the first layout only records the
    // size.
    if (old.isEmpty() || size.isEmpty() || old == size)
        return;
    // A gesture or animation under way was aimed at the old size: it ends where it was going.
    if (m_touchCount > 0)
        cancelTouches();
    finishAnimationNow();
    // Fitted edges mean nothing to carry over, since they are right at any size.
    if (m_pageEdges == EdgeInsets {})
        return;
    const EdgeInsets& edges = m_pageEdges;
    // The factor is measured against the old width and capped at m_maximumZoomScale. A result of 1
    // or less goes back to fitted like an unzoomed page.
    const double zoom = std::min((old.width() - edges.left + edges.right) / old.width(), m_maximumZoomScale);
    if (!isZoomed() || zoom <= 1) {
        m_pageEdges = m_pageStartEdges = {};
        updateZooming({});
        return;
    }
    const QSizeF natural = naturalSizeOfPageAtIndex(m_centerPageIndex);
    const QRectF before = fittedFrame(natural, old);
    const QRectF after = fittedFrame(natural, size);
    // Where the centre of the view lay on the picture, as fractions of its width and height;
    // a centre off the picture is taken to its nearest edge, so the picture stays in view.
    const double across = std::clamp((old.width() / 2 - zoom * before.x() - edges.left) / (zoom * before.width()), 0.0, 1.0);
    const double down = std::clamp((old.height() / 2 - zoom * before.y() - edges.top) / (zoom * before.height()), 0.0, 1.0);
    EdgeInsets kept;
    // With the old size 400x800 and a picture fitting it exactly, zoom 2 with left -200 puts the
    // centre at across 0.5. After turning to 800x400 the picture fits at x 300 and width 200, so
    // left = 400 - 200 - 600 = -400 and right = 400, which puts the picture's middle back at x
    // 400.
    kept.left = size.width() / 2 - across * zoom * after.width() - zoom * after.x();
    kept.right = kept.left + (zoom - 1) * size.width();
    kept.top = size.height() / 2 - down * zoom * after.height() - zoom * after.y();
    kept.bottom = kept.top + (zoom - 1) * size.height();
    // The zoomed page covers the view, as a release leaves it.
    const double shiftX = kept.left > 0 ? -kept.left : (kept.right < 0 ? -kept.right : 0);
    const double shiftY = kept.top > 0 ? -kept.top : (kept.bottom < 0 ? -kept.bottom : 0);
    kept.left += shiftX;
    kept.right += shiftX;
    kept.top += shiftY;
    kept.bottom += shiftY;
    m_pageEdges = m_pageStartEdges = kept;
    updateZooming(kept);
}

void JXScrollView::layoutPage()
{
    followPageSize();
    auto page = centerPage();
    if (!page)
        return;
    // The edge offsets are in page axes; for the quarter-turn orientations they swap back into
    // view axes.
    QPointF offset(m_pageEdges.left, m_pageEdges.top);
    if (m_orientation == 3 || m_orientation == 4)
        offset = QPointF(offset.y(), offset.x());
    const QRectF fitted = frameOfPageAtIndex(m_centerPageIndex);
    // The old centre is remembered so that relayoutIfMovedVertically can tell whether the page
    // moved up or down.
    const double oldY = page->center().y();
    page->setBounds(QRectF(0, 0, fitted.width(), fitted.height()));
    if (isZoomed()) {
        const double zoom = zoomScale();
        // The scale is applied before the rotation, so the zoomed page turns with the view's
        // orientation.
        page->setTransform(QTransform::fromScale(zoom, zoom) * rotationTransform());
        // The centre is the scaled fitted origin plus the offset plus half the scaled size. Fitted
        // (0,100,400,600) at zoom 2 with left -200 gives x = 0 - 200 + 400 = 200.
        page->setCenter(QPointF(zoom * fitted.x() + offset.x() + zoom * fitted.width() / 2,
            zoom * fitted.y() + offset.y() + zoom * fitted.height() / 2));
    } else {
        page->setTransform(rotationTransform());
        page->setCenter(fitted.center() + offset);
    }
    relayoutIfMovedVertically(*page, oldY);
}

// What a page shows along its edges may depend on where it lies in this view (the photo page
// keeps its caption clear of the toolbar), so a page that moves up or down lays itself out again.
void JXScrollView::relayoutIfMovedVertically(View& page, double oldY)
{
    if (page.center().y() != oldY)
        page.setNeedsLayout();
}

void JXScrollView::layoutAdjacentPages()
{
    const int count = numberOfPages();
    if (m_centerPageIndex < 0 || m_centerPageIndex >= count)
        return;
    const double step = pageWidth() + m_pageSpacing;
    const double centerOverflow = overflowForFrame(frameOfPageAtIndex(m_centerPageIndex)) * zoomScale();
    // Neighbours are hidden while the page is pinched, so nothing shows beside a page that is
    // smaller than fitted.
    const bool hidden = isPinched();

    // A neighbour is never scaled; it sits at its fitted place, shifted sideways by xOffset.
    auto place = [&](int index, double xOffset) {
        auto page = pageAtIndex(index, true);
        if (!page)
            return;
        const QRectF fitted = frameOfPageAtIndex(index);
        const double oldY = page->center().y();
        page->setTransform(rotationTransform());
        page->setBounds(QRectF(0, 0, fitted.width(), fitted.height()));
        page->setCenter(fitted.center() + QPointF(xOffset, 0));
        page->setHidden(hidden);
        relayoutIfMovedVertically(*page, oldY);
    };

    if (m_centerPageIndex > 0) {
        double running = centerOverflow + overflowForFrame(frameOfPageAtIndex(m_centerPageIndex - 1));
        // The previous page sits a full stride beyond the centre page's near edge on its side: the
        // left edge normally, the right edge when flipped. Overflows widen the gap. The next page
        // mirrors this.
        place(m_centerPageIndex - 1,
            isFlipped() ? step + m_pageEdges.right + running : -step + m_pageEdges.left - running);
    }
    if (m_centerPageIndex + 1 < count) {
        double running = centerOverflow + overflowForFrame(frameOfPageAtIndex(m_centerPageIndex + 1));
        place(m_centerPageIndex + 1,
            isFlipped() ? -step + m_pageEdges.left - running : step + m_pageEdges.right + running);
    }
}

void JXScrollView::layoutSubviews()
{
    layoutPage();
    layoutAdjacentPages();
    // The one place that reports page changes.
    if (m_centerPageIndex != m_visiblePageIndex && pageAtIndex(m_centerPageIndex)) {
        m_visiblePageIndex = m_centerPageIndex;
        if (auto listener = delegate())
            listener->scrollViewDidMoveToPageAtIndex(*this, m_centerPageIndex);
    }
}

void JXScrollView::didMoveToSuperview()
{
    // Once detached, nothing may fire later: the animation stops with reset set, and pending tap
    // and hold callbacks are cancelled.
    if (!superviewPointer()) {
        stopAnimation(true);
        cancelTapTimer();
        cancelHoldingTimer();
    }
}

void JXScrollView::setOrientation(int orientation, bool animated)
{
    // Values outside 1 to 6, or the current value, are ignored and the delegate hears nothing.
    if (orientation == m_orientation || orientation < 1 || orientation > 6)
        return;
    if (auto listener = delegate())
        listener->scrollViewWillRotate(*this, orientation);
    m_orientation = orientation;
    std::weak_ptr<JXScrollView> weakSelf = std::static_pointer_cast<JXScrollView>(shared_from_this());
    if (animated) {
        // Only the centre page is moved inside the animation block. The delegate is told it has
        // rotated after the animation completes, and only if the view still exists.
        View::animateWithDuration(kBounceDuration, [this] { layoutPage(); }, [weakSelf](bool) {
            if (auto self = weakSelf.lock())
                if (auto listener = self->delegate())
                    listener->scrollViewDidRotate(*self);
        });
    } else {
        if (auto listener = delegate())
            listener->scrollViewDidRotate(*this);
        setNeedsLayout();
    }
}

// Release targets and the animation engine.

EdgeInsets JXScrollView::pageEdgesForAnimation() const
{
    const EdgeInsets& edges = m_pageEdges;
    // Negating every edge brings a pinched page back to zero, its fitted size.
    if (isPinched())
        return edges * -1;
    const double step = pageWidth() + m_pageSpacing;
    const double centerOverflow = overflowForFrame(frameOfPageAtIndex(m_centerPageIndex)) * zoomScale();
    if (isFlicked()) {
        // Whichever side edge lies nearer its fitted place is the one that lands exactly.
        const double v = std::abs(edges.left) >= std::abs(edges.right) ? edges.right : edges.left;
        const bool towardsNext = edges.left < 0;
        const int entered = (towardsNext != isFlipped()) ? m_centerPageIndex + 1 : m_centerPageIndex - 1;
        const double overflows = centerOverflow + overflowForFrame(frameOfPageAtIndex(entered));
        const double change = towardsNext ? -(step + v + overflows) : step - v + overflows;
        return { 0, change, 0, change };
    }
    EdgeInsets change;
    // A pulled side moves both of its edges by the same amount, so the page shifts back to meet
    // the border without changing its zoom. A left of 30 gives a change of -30 on left and right.
    if (edges.left > 0)
        change.left = change.right = -edges.left;
    else if (edges.right < 0)
        change.left = change.right = -edges.right;
    if (edges.top > 0)
        change.top = change.bottom = -edges.top;
    else if (edges.bottom < 0)
        change.top = change.bottom = -edges.bottom;
    return change;
}

double JXScrollView::easedProgress(double elapsed, double duration)
{
    if (elapsed <= 0)
        return 0;
    if (duration <= 0 || elapsed >= duration)
        return 1;
    // Cubic ease-out: at half the duration the progress is already 1 - 0.5^3 = 0.875.
    return std::min(1.0, 1 - std::pow(1 - elapsed / duration, 3));
}

void JXScrollView::startAnimationTo(const EdgeInsets& change, double duration)
{
    // Only one animation runs at a time; a call made while a glide or another animation is under
    // way is dropped.
    if (m_animationTimer)
        return;
    m_pageStartEdges = m_pageEdges;
    // The zoom state sees the change before it is applied, so a target that stretches the page
    // already reports that zooming has begun.
    updateZooming(change);
    cancelTapTimer();
    m_animateEdges = change;
    m_animationDuration = duration;
    m_animationStartTime = Clock::now();
    std::weak_ptr<JXScrollView> weakSelf = std::static_pointer_cast<JXScrollView>(shared_from_this());
    m_animationTimer = Timer::scheduled(kFrameDuration, true, [weakSelf](Timer&) {
        if (auto self = weakSelf.lock())
            self->animationStep();
    });
}

void JXScrollView::animationStep()
{
    const double progress = easedProgress(Clock::now() - m_animationStartTime, m_animationDuration);
    // The change is added to the start edges at each frame instead of building up step by step, so
    // a late frame cannot overshoot.
    m_pageEdges = m_pageStartEdges + m_animateEdges * progress;
    setNeedsLayout();
    if (progress >= 1) {
        // The final edges are laid out before stopAnimation, which may re-centre on another page
        // and re-express the edges for it.
        layoutIfNeeded();
        stopAnimation(false);
        if (auto listener = delegate())
            listener->scrollViewDidEndDecelerating(*this);
    }
}

void JXScrollView::finishAnimationNow()
{
    if (!m_animationTimer)
        return;
    // A glide has no fixed end, so it just stops. An ordinary animation jumps to its target.
    if (m_decelerating) {
        // A glide stops where it is.
        stopAnimation(false);
        m_decelerating = false;
        m_inertiaSpeed = {};
    } else {
        m_pageEdges = m_pageStartEdges + m_animateEdges;
        stopAnimation(false);
    }
    if (auto listener = delegate())
        listener->scrollViewDidEndDecelerating(*this);
}

void JXScrollView::stopAnimation(bool reset)
{
    if (!m_animationTimer)
        return;
    m_animationTimer->invalidate();
    m_animationTimer.reset();
    updateZooming({});
    // After a flick the edges lie a stride away, so the centre moves to the page they now show.
    // reset decides whether the edges are zeroed or kept relative to that page.
    const int real = realPageIndex();
    if (real != m_centerPageIndex || isPinched())
        moveToPageAtIndex(real, reset);
}

void JXScrollView::startReleaseAnimation() { startAnimationTo(pageEdgesForAnimation(), releaseAnimationDuration()); }

void JXScrollView::inertiaStep()
{
    // The speed decays by a constant factor each frame, and twice as fast while the page is
    // pulled. With a rate of 0.9, a speed of 10 drops under the 0.05 cut-off after 51 frames.
    const double rate = isPulled() ? m_decelerationRate / 2 : m_decelerationRate;
    m_inertiaSpeed *= rate;
    m_pageEdges.top += m_inertiaSpeed.y();
    m_pageEdges.bottom += m_inertiaSpeed.y();
    m_pageEdges.left += m_inertiaSpeed.x();
    m_pageEdges.right += m_inertiaSpeed.x();
    updateZooming(m_pageEdges);
    setNeedsLayout();
    if (std::abs(m_inertiaSpeed.x()) < 0.05 && std::abs(m_inertiaSpeed.y()) < 0.05) {
        stopAnimation(false);
        m_decelerating = false;
        m_inertiaSpeed = {};
        if (auto listener = delegate())
            listener->scrollViewDidEndDecelerating(*this);
        // A glide that ends pinched, or with a gap and no finger down, is finished by the release
        // animation.
        if (m_scrollEnabled && (isPinched() || (m_touchCount == 0 && isPulled())))
            startReleaseAnimation();
    }
}

// Zoom.

void JXScrollView::updateZooming(const EdgeInsets& edges)
{
    // Zooming begins when either the current edges or the proposed ones stretch the page, but it
    // ends only when the current edges are fitted. While it lasts, the centre page takes no
    // touches.
    if (!m_zooming && (isZoomed() || isStretch(edges))) {
        m_zooming = true;
        if (auto page = pageAtIndex(m_centerPageIndex))
            page->setUserInteractionEnabled(false);
        if (auto listener = delegate())
            listener->scrollViewDidBeginZooming(*this);
    } else if (m_zooming && !isZoomed()) {
        m_zooming = false;
        if (auto page = pageAtIndex(m_centerPageIndex))
            page->setUserInteractionEnabled(true);
        if (auto listener = delegate())
            listener->scrollViewDidEndZooming(*this);
    }
}

bool JXScrollView::canZoom() const
{
    // Holding blocks zoom. Once zooming has started, the delegate is not asked again, so a zoom in
    // progress cannot be refused halfway through.
    if (!m_zoomEnabled || m_holding)
        return false;
    if (m_zooming)
        return true;
    auto listener = delegate();
    return listener ? listener->scrollViewShouldZoom(const_cast<JXScrollView&>(*this)) : true;
}

double JXScrollView::resist(double current, double proposed, double limit)
{
    // No room to resist in: the edge stays where it is.
    if (limit <= 0)
        return current;
    // Only a share of the step is kept, and that share shrinks as the edge nears the limit. A
    // proposed 100 on a limit of 400 keeps (1 - 0.25) x kResistance of the step, clamped to 0 to
    // 1, and at or past the limit the edge stays put.
    const double ratio = std::clamp((1 - std::abs(proposed) / limit) * kResistance, 0.0, 1.0);
    return current + (proposed - current) * ratio;
}

EdgeInsets JXScrollView::resistPageEdges(const EdgeInsets& proposed) const
{
    const double width = pageWidth();
    const double height = pageHeight();
    const EdgeInsets& current = m_pageEdges;
    const bool twoFingers = m_touchCount == 2;
    double t = proposed.top, l = proposed.left, b = proposed.bottom, r = proposed.right;

    auto followWidth = [&] {
        if (height <= 0)
            return;
        // The width is brought into line with the height at the page's aspect. On a 400x800 page
        // with t -100 and b 100 the height is 1000, so the width should be 500; from l = r = 0 the
        // overshoot is 100, giving r 50 and l -50.
        const double overshoot = (width / height) * (height - t + b) - (width - l + r);
        r += overshoot / 2;
        l -= overshoot / 2;
    };
    auto followHeight = [&] {
        if (width <= 0)
            return;
        const double overshoot = (height / width) * (width - l + r) - (height - t + b);
        b += overshoot / 2;
        t -= overshoot / 2;
    };

    // A pinched page resists on every edge, against limits scaled by the current zoom.
    if (r - l < 0 || b - t < 0) {
        const double zoom = zoomScale();
        l = resist(current.left, l, width * zoom);
        r = resist(current.right, r, width * zoom);
        t = resist(current.top, t, height * zoom);
        b = resist(current.bottom, b, height * zoom);
    } else if (twoFingers || isZoomed()) {
        if (t > 0) {
            t = resist(current.top, t, height);
            // With one finger the opposite edge follows by the same amount, so a pull only shifts
            // the page; with two fingers it keeps its own proposal.
            b = t - current.top + (twoFingers ? b : current.bottom);
            followWidth();
        } else if (b < 0) {
            b = resist(current.bottom, b, height);
            t = b - current.bottom + (twoFingers ? t : current.top);
            followWidth();
        }
    }

    const bool leftPulled = isFlipped() ? l < 0 : l > 0;
    const bool rightPulled = isFlipped() ? r > 0 : r < 0;
    // Pulling past the first or last page is damped only when the page is unzoomed; a zoomed page
    // pans freely sideways.
    if (leftPulled && isFirstPage() && !isZoomed()) {
        l = resist(current.left, l, width);
        r = l - current.left + (twoFingers ? r : current.right);
        followHeight();
    } else if (rightPulled && isLastPage() && !isZoomed()) {
        r = resist(current.right, r, width);
        l = r - current.right + (twoFingers ? l : current.left);
        followHeight();
    }
    return { t, l, b, r };
}

EdgeInsets JXScrollView::squareEdgesUsingZoomScale(double scale, const QPointF& anchor) const
{
    const double width = pageWidth();
    const double height = pageHeight();
    const double newWidth = std::floor(width * scale);
    const double newHeight = std::floor(height * scale);
    const double stretchedWidth = width - m_pageEdges.left + m_pageEdges.right;
    const double stretchedHeight = height - m_pageEdges.top + m_pageEdges.bottom;
    // The anchor keeps its fraction of the stretched page. Width 400, scale 2 and anchor x 100
    // with zero edges give rx 0.25 and newWidth 800, so left = -100 and right = 300. The anchor
    // stays at -100 + 200 = 100.
    const double rx = stretchedWidth > 0 ? (anchor.x() - m_pageEdges.left) / stretchedWidth : 0.5;
    const double ry = stretchedHeight > 0 ? (anchor.y() - m_pageEdges.top) / stretchedHeight : 0.5;
    EdgeInsets edges;
    edges.left = -(newWidth * rx - anchor.x());
    edges.top = -(newHeight * ry - anchor.y());
    edges.right = newWidth - (width - edges.left);
    edges.bottom = newHeight - (height - edges.top);
    return edges;
}

EdgeInsets JXScrollView::constrainEdges(const EdgeInsets& edges, double toWidth, const QSizeF& viewSize)
{
    if (viewSize.width() <= 0)
        return edges;
    // The edges are spread evenly about their middle so that the width becomes toWidth and the
    // height follows at the view's aspect ratio.
    const double horizontal = toWidth - (viewSize.width() - edges.left + edges.right);
    const double vertical = (viewSize.height() / viewSize.width()) * toWidth - (viewSize.height() - edges.top + edges.bottom);
    return { edges.top - vertical / 2, edges.left - horizontal / 2, edges.bottom + vertical / 2, edges.right + horizontal / 2 };
}

EdgeInsets JXScrollView::pinchEdges()
{
    const double distance = distanceBetween(touchLocation(*m_touch1), touchLocation(*m_touch2));
    m_distanceBetweenFingers = distance;
    // touchesBegan zeroes the last distance, so the first move after a finger lands scales by
    // exactly 1. After that, each move scales by the ratio to the previous move's distance.
    if (m_actualDistanceBetweenFingers == 0)
        m_actualDistanceBetweenFingers = distance;
    // Fingers that touch at one point give no ratio: the scale stays.
    double scale = m_actualDistanceBetweenFingers > 0 ? zoomScale() * distance / m_actualDistanceBetweenFingers : zoomScale();
    m_actualDistanceBetweenFingers = distance;
    scale = std::min(scale, m_maximumZoomScale);
    // The pinch is anchored at the midpoint that touchesBegan recorded, not at the fingers'
    // current midpoint.
    return squareEdgesUsingZoomScale(scale, m_centerOfFingers);
}

void JXScrollView::setZoomScale(double scale, bool animated)
{
    setZoomScale(scale, QPointF(bounds().width() / 2, bounds().height() / 2), animated);
}

void JXScrollView::setZoomScale(double scale, const QPointF& point, bool animated)
{
    // A scale above the maximum is ignored, not clamped.
    if (scale > m_maximumZoomScale || !m_zoomEnabled)
        return;
    EdgeInsets target = squareEdgesUsingZoomScale(scale, point);
    if (animated) {
        // The engine adds its change to the edges it starts from.
        startAnimationTo(target - m_pageEdges, kBounceDuration);
        return;
    }
    // Without animation the target goes through the same resistance and zoom permission checks as
    // a finger gesture.
    target = resistPageEdges(target);
    if (isStretch(target) && !canZoom())
        return;
    m_pageEdges = target;
    updateZooming(target);
    setNeedsLayout();
}

// Adding the negated edges brings the page back to zero, its fitted place.
void JXScrollView::zoomToFit() { startAnimationTo(m_pageEdges * -1, kBounceDuration); }

void JXScrollView::zoomToDistance(double distance)
{
    // A positive distance moves the left and top edges inward and the right and bottom edges
    // outward by the same amount, so the stretched width becomes width - 2 x distance: it zooms
    // out.
    startAnimationTo({ distance, distance, -distance, -distance }, kBounceDuration);
}

void JXScrollView::cancelTouches()
{
    // Stopping with reset set returns the page to fitted before the finger bookkeeping is cleared.
    stopAnimation(true);
    cancelTapTimer();
    cancelHoldingTimer();
    endDragging(false);
    m_decelerating = false;
    m_executingZoomGesture = false;
    m_touch1.reset();
    m_touch2.reset();
    m_touchCount = 0;
}

// Touches.

QPointF JXScrollView::touchLocation(const Touch& touch) const
{
    // Locations are swapped into page axes for the quarter-turn orientations, matching pageWidth
    // and layoutPage.
    QPointF location = touch.locationInView(this);
    if (m_orientation == 3 || m_orientation == 4)
        return { location.y(), location.x() };
    return location;
}

bool JXScrollView::trackTouch(const std::shared_ptr<Touch>& touch)
{
    // At most two fingers are tracked; a touch already held, or a third finger, is refused and
    // does not count.
    if (touch == m_touch1 || touch == m_touch2)
        return false;
    if (!m_touch1)
        m_touch1 = touch;
    else if (!m_touch2)
        m_touch2 = touch;
    else
        return false;
    ++m_touchCount;
    return true;
}

std::shared_ptr<Touch> JXScrollView::untrackTouch(const Touch* touch)
{
    if (m_touch1.get() == touch) {
        m_touch1.reset();
        --m_touchCount;
        return m_touch2;
    }
    if (m_touch2.get() == touch) {
        m_touch2.reset();
        --m_touchCount;
        return m_touch1;
    }
    return nullptr;
}

void JXScrollView::dropEndedTouches()
{
    for (auto* tracked : { &m_touch1, &m_touch2 })
        if (*tracked && ((*tracked)->phase() == TouchPhase::Ended || (*tracked)->phase() == TouchPhase::Cancelled)) {
            tracked->reset();
            --m_touchCount;
        }
}

void JXScrollView::cancelTapTimer()
{
    if (auto timer = m_tapTimer.lock())
        timer->invalidate();
    m_tapTimer.reset();
}

void JXScrollView::cancelHoldingTimer()
{
    if (m_holdingTimer)
        m_holdingTimer->invalidate();
    m_holdingTimer.reset();
}

void JXScrollView::endDragging(bool willDecelerate)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (auto listener = delegate())
        listener->scrollViewDidEndDragging(*this, willDecelerate);
}

void JXScrollView::touchesBegan(const TouchSet& touches, const Event& event)
{
    View::touchesBegan(touches, event);
    dropEndedTouches();
    // A third finger while two are tracked changes nothing, not even a running animation.
    if (m_touchCount == 2)
        return;
    // The page is caught where it is; stopping without reset keeps its edges.
    stopAnimation(false);
    // A glide belongs to the gesture that started it; a new finger starts from rest.
    m_inertiaSpeed = {};
    m_decelerating = false;
    std::weak_ptr<JXScrollView> weakSelf = std::static_pointer_cast<JXScrollView>(shared_from_this());

    for (const auto& touch : touches) {
        if (!trackTouch(touch))
            continue;
        const QPointF position = touchLocation(*touch);
        if (m_touchCount == 1) {
            if (auto listener = delegate())
                listener->scrollViewTouchedDown(*this, *touch);
            // A zero interval switches holding off. The hold fires once if no move or end cancels
            // it first.
            if (m_holdsAfterTouchingForInterval != 0) {
                cancelHoldingTimer();
                m_holdingTimer = Timer::singleShot(m_holdsAfterTouchingForInterval, [weakSelf] {
                    auto self = weakSelf.lock();
                    if (!self)
                        return;
                    self->m_holdingTimer.reset();
                    self->m_holding = true;
                    if (auto listener = self->delegate())
                        listener->scrollViewDidBeginHolding(*self);
                });
            }
            if (m_scrollEnabled && !m_holding) {
                // Each gesture measures from these start values; m_renewPosition is the last
                // finger position, used for the glide speed.
                m_touchEdges = m_touchStartEdges = edgesForPoint(position);
                m_pageStartEdges = m_pageEdges;
                m_renewPosition = position;
            }
        } else if (m_touchCount == 2) {
            if (m_scrollEnabled && !m_holding) {
                // The second finger grows the box, and the start edges restart from it, so the
                // switch to pinching causes no jump.
                m_touchEdges = stretchTouchEdges(m_touchEdges, position);
                m_touchStartEdges = m_touchEdges;
                m_pageStartEdges = m_pageEdges;
            }
        }
        // The second tap of a double tap cancels the pending single-tap callback.
        if (touch->tapCount() == 2)
            cancelTapTimer();
    }

    m_actualDistanceBetweenFingers = 0;
    if (m_touchCount == 2)
        m_centerOfFingers = (touchLocation(*m_touch1) + touchLocation(*m_touch2)) / 2;
}

void JXScrollView::touchesMoved(const TouchSet& touches, const Event& event)
{
    View::touchesMoved(touches, event);
    cancelHoldingTimer();
    // Nothing moves while holding, while disabled or while an animation or glide runs.
    if (!m_scrollEnabled || m_holding || m_touchCount == 0 || m_animationTimer)
        return;
    if (!m_dragging) {
        m_dragging = true;
        cancelTapTimer();
        if (auto listener = delegate())
            listener->scrollViewWillBeginDragging(*this);
    }

    const Touch& first = m_touch1 ? *m_touch1 : *m_touch2;
    m_touchEdges = edgesForPoint(touchLocation(first));
    if (m_touch1 && m_touch2)
        m_touchEdges = stretchTouchEdges(m_touchEdges, touchLocation(*m_touch2));
    // squareTouchEdges turns the finger box into the edges that the page follows.
    const EdgeInsets square = squareTouchEdges(m_touchEdges);

    const bool pinch = m_touchCount == 2;
    const bool zoomGesture = m_zoomEnabled && !m_holding;
    EdgeInsets proposed = m_pageEdges;
    // The horizontal edges follow the fingers' motion from where the gesture began. The vertical
    // edges follow only when pinching or already zoomed, so an unzoomed one-finger drag stays
    // level.
    proposed.left = m_pageStartEdges.left + (square.left - m_touchStartEdges.left);
    proposed.right = m_pageStartEdges.right + (square.right - m_touchStartEdges.right);
    if ((pinch || isZoomed()) && zoomGesture) {
        proposed.top = m_pageStartEdges.top + (square.top - m_touchStartEdges.top);
        proposed.bottom = m_pageStartEdges.bottom + (square.bottom - m_touchStartEdges.bottom);
    }

    EdgeInsets result;
    if (pinch && zoomGesture) {
        result = resistPageEdges(pinchEdges());
        m_executingZoomGesture = true;
    } else if (!pinch) {
        result = resistPageEdges(proposed);
        m_executingZoomGesture = false;
    }

    // The speed is the movement of the box's left and top edges since the previous move event,
    // which is the per-frame step that inertiaStep starts from.
    m_inertiaSpeed = QPointF(m_touchEdges.left - m_renewPosition.x(), m_touchEdges.top - m_renewPosition.y());
    m_renewPosition = QPointF(m_touchEdges.left, m_touchEdges.top);

    // Stretching without zoom permission discards the whole move, although the speed has already
    // been updated.
    if (isStretch(result) && !canZoom())
        return;
    m_pageEdges = result;
    updateZooming(result);
    setNeedsLayout();
}

void JXScrollView::touchesEnded(const TouchSet& touches, const Event& event)
{
    View::touchesEnded(touches, event);
    cancelHoldingTimer();
    // Any finger lifting ends a hold.
    if (m_holding) {
        m_holding = false;
        if (auto listener = delegate())
            listener->scrollViewDidEndHolding(*this);
    }
    std::weak_ptr<JXScrollView> weakSelf = std::static_pointer_cast<JXScrollView>(shared_from_this());

    for (const auto& touch : touches) {
        if (touch != m_touch1 && touch != m_touch2)
            continue;
        auto remaining = untrackTouch(touch.get());
        // When one finger remains, the gesture restarts from it, so the page does not jump from a
        // two-finger to a one-finger position.
        if (m_touchCount == 1 && remaining) {
            const QPointF position = touchLocation(*remaining);
            m_touchEdges = m_touchStartEdges = edgesForPoint(position);
            m_pageStartEdges = m_pageEdges;
            m_renewPosition = position;
            m_executingZoomGesture = false;
            continue;
        }
        if (m_touchCount != 0)
            continue;

        // A single tap that did not drag reports touched-up at once; the tapped report waits
        // kTapDelay so that a second tap can cancel it.
        if (touch->tapCount() == 1 && !m_dragging) {
            m_executingZoomGesture = false;
            if (auto listener = delegate())
                listener->scrollViewTouchedUpInside(*this, *touch);
            cancelTapTimer();
            m_tapTimer = Timer::singleShot(kTapDelay, [weakSelf, tapped = touch] {
                auto self = weakSelf.lock();
                if (!self)
                    return;
                self->m_tapTimer.reset();
                if (auto listener = self->delegate())
                    listener->scrollViewTapped(*self, *tapped);
            });
        } else if (touch->tapCount() == 2 && canZoom()) {
            // A double tap on a zoomed page returns it to fit. Otherwise it zooms to
            // m_maximumZoomScale / 1.3 around the tap, animated.
            if (isZoomed())
                zoomToFit();
            else
                setZoomScale(m_maximumZoomScale / 1.3, touchLocation(*touch), true);
        }

        // Only a finger that dragged a zoomed picture sets it gliding.
        if (m_scrollEnabled && m_dragging && isZoomed() && std::trunc(m_inertiaSpeed.x()) != 0
            && std::trunc(m_inertiaSpeed.y()) != 0) {
            // trunc requires at least one point of movement on both axes in the last move event.
            // The speed is then boosted by kIncreaseSpeed.
            m_inertiaSpeed *= kIncreaseSpeed;
            m_pageStartEdges = m_pageEdges;
            if (auto listener = delegate())
                listener->scrollViewWillBeginDecelerating(*this);
            if (!m_animationTimer) {
                m_decelerating = true;
                cancelTapTimer();
                m_animationTimer = Timer::scheduled(kFrameDuration, true, [weakSelf](Timer&) {
                    if (auto self = weakSelf.lock())
                        self->inertiaStep();
                });
            }
        }
        // Dragging ends after each lift that leaves no finger down, and the delegate is told a
        // glide may follow.
        endDragging(true);
    }

    // If a glide has just started, startAnimationTo finds its timer and does nothing; inertiaStep
    // starts the release when the glide stops.
    if (m_scrollEnabled && (isPinched() || (m_touchCount == 0 && isPulled())))
        startReleaseAnimation();
}

void JXScrollView::touchesCancelled(const TouchSet& touches, const Event& event)
{
    View::touchesCancelled(touches, event);
    cancelHoldingTimer();
    for (const auto& touch : touches)
        untrackTouch(touch.get());
    // Only when the last finger is cancelled does the page go back to fitted.
    if (m_touchCount != 0)
        return;
    stopAnimation(true);
    m_decelerating = false;
    endDragging(false);
    // Edges first: the zoom state then sees the page fitted and ends zooming.
    m_pageEdges = m_pageStartEdges = {};
    updateZooming({});
    setNeedsLayout();
}
