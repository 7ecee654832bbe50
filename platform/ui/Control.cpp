/*
 * Keeps a list of actions, each with an id and a mask of events, and turns touches into those
 * events: touch-down on begin, drag inside or outside with enter and exit on move, touch-up inside
 * or outside on end, cancel on cancel. Inside means within the bounds widened by trackingSlop. The
 * tracking hooks are virtual and accept every touch by default, and the enabled, selected and
 * highlighted flags make up state(), each real change calling stateDidChange().
 */
#include "platform/ui/Control.h"

Control::Control(const QRectF& frame)
    : View(frame)
{
}

int Control::addTarget(unsigned events, Action action)
{
    // Ids grow with each call and are what removeTarget takes.
    int id = m_nextTargetId++;
    m_targets.push_back({ id, events, std::move(action) });
    return id;
}

void Control::removeTarget(int id)
{
    std::erase_if(m_targets, [&](const Target& target) { return target.id == id; });
}

void Control::removeAllTargets() { m_targets.clear(); }

unsigned Control::allControlEvents() const
{
    unsigned events = 0;
    for (auto& target : m_targets)
        events |= target.events;
    return events;
}

void Control::sendActionsForControlEvents(unsigned events)
{
    // Held so that an action may drop the last reference to the control while the loop runs; for a
    // control no shared_ptr owns, the lock is null and nothing is held.
    auto keepAlive = weak_from_this().lock();
    // A copy, so actions that add or remove targets don't disturb the loop; a target removed
    // during it is still called this round.
    auto targets = m_targets;
    for (auto& target : targets)
        if ((target.events & events) && target.action)
            target.action(*this);
}

void Control::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    stateDidChange();
}

void Control::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    stateDidChange();
}

unsigned Control::state() const
{
    unsigned state = ControlStateNormal;
    if (m_highlighted)
        state |= ControlStateHighlighted;
    if (!m_enabled)
        state |= ControlStateDisabled;
    if (m_selected)
        state |= ControlStateSelected;
    return state;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment alignment)
{
    m_horizontalAlignment = alignment;
    setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment alignment)
{
    m_verticalAlignment = alignment;
    setNeedsLayout();
}

std::shared_ptr<View> Control::hitTest(const QPointF& point, const Event* event)
{
    // Answering null keeps a disabled control and its subviews from being hit.
    if (!m_enabled)
        return nullptr;
    return View::hitTest(point, event);
}

bool Control::isInsideForTracking(const Touch& touch) const
{
    // A touch just outside the bounds, by up to trackingSlop, still counts as inside.
    QRectF area = bounds().adjusted(-trackingSlop, -trackingSlop, trackingSlop, trackingSlop);
    return area.contains(touch.locationInView(this));
}

bool Control::beginTrackingWithTouch(const Touch&, const Event&) { return true; }
bool Control::continueTrackingWithTouch(const Touch&, const Event&) { return true; }
void Control::endTrackingWithTouch(const Touch&, const Event&) { }
void Control::cancelTrackingWithEvent(const Event&) { }

void Control::touchesBegan(const TouchSet& touches, const Event& event)
{
    Touch* touch = touches.anyObject();
    if (!touch || !m_enabled)
        return;
    auto keepAlive = weak_from_this().lock();
    m_touchInside = true;
    m_tracking = beginTrackingWithTouch(*touch, event);
    setHighlighted(true);
    unsigned events = ControlEventTouchDown;
    // A tap count over 1 adds down-repeat to the same call.
    if (touch->tapCount() > 1)
        events |= ControlEventTouchDownRepeat;
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event)
{
    Touch* touch = touches.anyObject();
    if (!touch)
        return;
    auto keepAlive = weak_from_this().lock();
    bool wasInside = m_touchInside;
    m_touchInside = isInsideForTracking(*touch);
    if (m_tracking)
        m_tracking = continueTrackingWithTouch(*touch, event);
    setHighlighted(m_touchInside && m_enabled);
    unsigned events = m_touchInside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Enter and exit are sent only on the move that crosses the edge.
    if (wasInside != m_touchInside)
        events |= m_touchInside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event)
{
    Touch* touch = touches.anyObject();
    if (!touch)
        return;
    auto keepAlive = weak_from_this().lock();
    m_touchInside = isInsideForTracking(*touch);
    if (m_tracking)
        endTrackingWithTouch(*touch, event);
    m_tracking = false;
    setHighlighted(false);
    // The last location alone decides between up-inside and up-outside.
    sendActionsForControlEvents(m_touchInside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
    m_touchInside = false;
}

void Control::touchesCancelled(const TouchSet&, const Event& event)
{
    auto keepAlive = weak_from_this().lock();
    if (m_tracking)
        cancelTrackingWithEvent(event);
    m_tracking = false;
    m_touchInside = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}
