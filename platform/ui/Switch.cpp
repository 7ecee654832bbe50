/*
 * Turns touches into on/off changes and paints the switch. Beginning a touch records where the
 * finger started and clears the drag flag; moving sets the flag once the finger strays past the
 * threshold. Lifting decides the new state from those two facts. drawRect paints the rounded track
 * in the tint or grey, the ON or OFF label on the side the knob does not cover, then the knob as a
 * shaded circle at the right when on and the left when off.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/BezierPath.h"
#include "platform/ui/Font.h"

#include <QPainter>
#include <cmath>

namespace {
// A finger that moves less than this is a tap.
constexpr double dragThreshold = 5;
}

Switch::Switch(const QRectF& frame)
    : Control(QRectF(frame.topLeft(), QSizeF(width, height)))
{
    setOpaque(false);
}

// The animated flag is ignored: the state changes at once and no value-changed is sent.
void Switch::setOn(bool on, bool)
{
    m_on = on;
    setNeedsDisplay();
}

void Switch::setOnTintColor(const QColor& color)
{
    m_onTint = color;
    setNeedsDisplay();
}

QSizeF Switch::sizeThatFits(const QSizeF&) const { return { width, height }; }

bool Switch::beginTrackingWithTouch(const Touch& touch, const Event&)
{
    m_startX = touch.locationInView(this).x();
    m_dragged = false;
    return true;
}

bool Switch::continueTrackingWithTouch(const Touch& touch, const Event&)
{
    // Once set, the flag stays set for the rest of the touch even if the finger comes back near
    // its start.
    if (std::abs(touch.locationInView(this).x() - m_startX) > dragThreshold)
        m_dragged = true;
    return true;
}

void Switch::endTrackingWithTouch(const Touch& touch, const Event&)
{
    // A drag ignores the start state: on a 94-wide switch, lifting at x 60 (past the centre at 47)
    // turns it on, and lifting at x 30 turns it off. A tap that ends outside the switch keeps the
    // state.
    bool on = m_on;
    if (m_dragged)
        on = touch.locationInView(this).x() > bounds().center().x();
    else if (isTouchInside())
        on = !m_on;
    // A drag that ends on the side the switch already shows changes nothing and sends nothing.
    if (on == m_on)
        return;
    setOn(on);
    sendActionsForControlEvents(ControlEventValueChanged);
}

void Switch::drawRect(QPainter& painter, const QRectF& rect)
{
    // Half a point in from each edge, so the 1-point outline stroked on the path's edge stays
    // inside the rect.
    QRectF track = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    double radius = track.height() / 2;
    BezierPath outline = BezierPath::roundedRect(track, radius);
    outline.fill(painter, m_on ? m_onTint : QColor(238, 238, 238));
    painter.setFont(Font::boldSystemFont(16).qfont());
    painter.setPen(m_on ? QColor(Qt::white) : QColor(128, 128, 128));
    // The knob is a circle as tall as the track; a 27-point rect gives a 26-point knob.
    double knob = track.height();
    if (m_on)
        painter.drawText(QRectF(track.left(), track.top(), track.width() - knob, track.height()), Qt::AlignCenter, "ON");
    else
        painter.drawText(QRectF(track.left() + knob, track.top(), track.width() - knob, track.height()), Qt::AlignCenter, "OFF");
    // The outline is stroked after the label and before the knob, so the knob covers the outline
    // where they meet.
    outline.setLineWidth(1);
    outline.stroke(painter, QColor(150, 150, 150));
    QRectF knobRect(m_on ? track.right() - knob : track.left(), track.top(), knob, knob);
    BezierPath knobPath = BezierPath::oval(knobRect);
    QLinearGradient gradient(knobRect.topLeft(), knobRect.bottomLeft());
    // A highlighted knob has a greyer top, so a held finger shows.
    gradient.setColorAt(0, isHighlighted() ? QColor(220, 220, 220) : Qt::white);
    gradient.setColorAt(1, QColor(205, 205, 205));
    painter.fillPath(knobPath.painterPath(), gradient);
    knobPath.stroke(painter, QColor(150, 150, 150));
}
