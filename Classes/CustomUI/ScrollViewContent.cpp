#include "Classes/CustomUI/ScrollViewContent.h"

#include "Classes/CustomUI/ScrollViewContentDelegate.h"
#include "Classes/CustomUI/SelectableThumbView.h"
#include "Classes/CustomUI/TileDragRule.h"
#include "platform/core/Timer.h"

ScrollViewContent::ScrollViewContent(const QRectF& frame)
    : View(frame)
{
}

ScrollViewContent::~ScrollViewContent()
{
    stopHoldTimer();
}

bool ScrollViewContent::isHoldPending() const
{
    auto timer = m_buttonHoldTimer.lock();
    return timer && timer->isValid();
}

std::shared_ptr<SelectableThumbView> ScrollViewContent::tileForTouch(const Touch& touch)
{
    const auto& view = touch.view();
    if (!view)
        return nullptr;
    if (auto tile = std::dynamic_pointer_cast<SelectableThumbView>(view))
        return tile;
    return std::dynamic_pointer_cast<SelectableThumbView>(view->superview());
}

void ScrollViewContent::stopHoldTimer()
{
    if (auto timer = m_buttonHoldTimer.lock())
        timer->invalidate();
    m_buttonHoldTimer.reset();
}

void ScrollViewContent::touchesBegan(const TouchSet& touches, const Event&)
{
    const Touch* touch = touches.anyObject();
    if (!touch)
        return;
    // A hold still pending from an earlier touch must not report on this one.
    stopHoldTimer();
    m_draggedView.reset();
    m_selectedView.reset();
    m_trackingTouch = true;

    auto tile = tileForTouch(*touch);
    if (!tile)
        return;
    m_selectedView = tile;
    auto delegate = m_delegate.lock();
    if (delegate && delegate->canMove()) {
        m_draggedView = tile;
        m_startPointOfMove = tile->center();
        return;
    }
    std::weak_ptr<ScrollViewContent> weakSelf = std::static_pointer_cast<ScrollViewContent>(sharedView());
    m_buttonHoldTimer = Timer::scheduled(kHoldInterval, false, [weakSelf](Timer& timer) {
        if (auto self = weakSelf.lock())
            self->holdTimerFired(timer);
    });
}

void ScrollViewContent::holdTimerFired(const Timer& timer)
{
    if (m_buttonHoldTimer.lock().get() != &timer)
        return;
    auto tile = m_selectedView.lock();
    if (!tile)
        return;
    stopHoldTimer();
    m_selectedView.reset();
    if (auto delegate = m_delegate.lock())
        delegate->viewWasLongPressed(tile);
}

void ScrollViewContent::touchesMoved(const TouchSet& touches, const Event&)
{
    const Touch* touch = touches.anyObject();
    if (!touch)
        return;
    auto tile = tileForTouch(*touch);
    if (!tile)
        return;
    if (tile == m_draggedView.lock()) {
        dragTile(tile, touch->locationInView(this));
        return;
    }
    // A finger that began on the tile itself may wander and still be a hold; one that began on
    // a part of the tile that takes touches of its own gives the hold up when it moves.
    if (touch->view() != m_selectedView.lock())
        stopHoldTimer();
}

void ScrollViewContent::dragTile(const std::shared_ptr<SelectableThumbView>& tile, const QPointF& location)
{
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    auto direction = TileDragRule::directionForDrag(location, m_startPointOfMove, delegate->distanceToExchange());
    if (!direction) {
        tile->setCenter(location);
        return;
    }
    if (delegate->moveView(tile, *direction, m_startPointOfMove)) {
        m_startPointOfMove = tile->center();
        // A drag that exchanged tiles is not also a tap.
        m_selectedView.reset();
        return;
    }
    tile->setCenter(m_startPointOfMove);
    m_draggedView.reset();
}

void ScrollViewContent::touchesEnded(const TouchSet& touches, const Event&)
{
    const Touch* touch = touches.anyObject();
    auto tile = touch ? tileForTouch(*touch) : nullptr;
    if (tile) {
        if (tile == m_draggedView.lock())
            tile->setCenter(m_startPointOfMove);
        stopHoldTimer();
        if (auto selected = m_selectedView.lock()) {
            m_selectedView.reset();
            if (auto delegate = m_delegate.lock())
                delegate->viewWasSelected(selected);
        }
    }
    finishTouch();
}

void ScrollViewContent::touchesCancelled(const TouchSet& touches, const Event&)
{
    const Touch* touch = touches.anyObject();
    auto tile = touch ? tileForTouch(*touch) : nullptr;
    if (tile && tile == m_draggedView.lock())
        tile->setCenter(m_startPointOfMove);
    // A cancelled touch reports nothing more: no hold after it, no tap.
    stopHoldTimer();
    m_selectedView.reset();
    m_draggedView.reset();
    finishTouch();
}

void ScrollViewContent::didMoveToWindow()
{
    // Taken off the screen mid-touch, the touch will never end here: forget it, so that the
    // grid does not wait for its end to rebuild.
    if (!window() && m_trackingTouch) {
        stopHoldTimer();
        m_selectedView.reset();
        m_draggedView.reset();
        finishTouch();
    }
}

void ScrollViewContent::finishTouch()
{
    if (!m_trackingTouch)
        return;
    m_trackingTouch = false;
    if (auto delegate = m_delegate.lock())
        delegate->contentTouchDidFinish();
}
