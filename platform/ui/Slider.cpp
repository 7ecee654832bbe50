/*
 * Draws a horizontal slider and lets a finger drag its thumb, keeping the value between a minimum
 * and a maximum. Value and thumb position map linearly onto each other over the bounds' width less
 * the thumb's width: thumbRectForBounds goes from value to x, and moveThumbTo goes back. Tracking
 * begins only on a touch near the thumb and records where on the thumb the finger landed. It then
 * moves the value with the finger and reports ValueChanged on each change, or once when the finger
 * lifts if the slider is not continuous. Per-state images fall back to the normal state's image;
 * without them a rounded track and a gradient knob are drawn.
 */
#include "platform/ui/Slider.h"

#include "platform/ui/BezierPath.h"

#include <QPainter>
#include <algorithm>

namespace {
// Thumb size used when the current state has no thumb image.
constexpr double defaultThumbSide = 23;
// Track height used when the current state has no minimum-track image.
constexpr double trackHeight = 9;
// A touch this close to the thumb still grabs it.
constexpr double thumbGrabMargin = 10;
}

// A frame with no height gets defaultHeight, keeping its origin and width.
Slider::Slider(const QRectF& frame)
    : Control(frame.height() > 0 ? frame : QRectF(frame.topLeft(), QSizeF(frame.width(), defaultHeight)))
{
    setOpaque(false);
}

void Slider::setValue(double value, bool)
{
    // The upper bound is never below the lower one, as std::clamp requires. Example: range 0 to
    // 10, value 12 gives 10.
    m_value = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    setNeedsDisplay();
}

// A minimum raised above the maximum drags the maximum up with it, and the value is clamped again.
// Example: range 0 to 10 with value 3; setting the minimum to 5 gives range 5 to 10 and value 5.
void Slider::setMinimumValue(double value)
{
    m_minimum = value;
    if (m_maximum < m_minimum)
        m_maximum = m_minimum;
    setValue(m_value);
}

// The mirror of setMinimumValue: a lower maximum pulls the minimum down and the value is clamped
// again.
void Slider::setMaximumValue(double value)
{
    m_maximum = value;
    if (m_minimum > m_maximum)
        m_minimum = m_maximum;
    setValue(m_value);
}

// Tries the exact state, then ControlStateNormal, then returns a null image.
Image Slider::imageFor(const std::map<unsigned, Image>& images, unsigned state)
{
    if (auto it = images.find(state); it != images.end())
        return it->second;
    if (auto it = images.find(ControlStateNormal); it != images.end())
        return it->second;
    return {};
}

void Slider::setThumbImage(const Image& image, unsigned state)
{
    m_thumbImages[state] = image;
    setNeedsDisplay();
}

Image Slider::thumbImageForState(unsigned state) const { return imageFor(m_thumbImages, state); }

void Slider::setMinimumTrackImage(const Image& image, unsigned state)
{
    m_minimumTrackImages[state] = image;
    setNeedsDisplay();
}

Image Slider::minimumTrackImageForState(unsigned state) const { return imageFor(m_minimumTrackImages, state); }

void Slider::setMaximumTrackImage(const Image& image, unsigned state)
{
    m_maximumTrackImages[state] = image;
    setNeedsDisplay();
}

Image Slider::maximumTrackImageForState(unsigned state) const { return imageFor(m_maximumTrackImages, state); }

// Depends on the current state, since each state may have its own thumb image.
QSizeF Slider::thumbSize() const
{
    Image thumb = thumbImageForState(state());
    return thumb.isNull() ? QSizeF(defaultThumbSide, defaultThumbSide) : thumb.size();
}

QRectF Slider::trackRectForBounds(const QRectF& bounds) const
{
    Image track = minimumTrackImageForState(state());
    // The track is as tall as the minimum-track image, centred vertically in the bounds.
    double height = track.isNull() ? trackHeight : track.size().height();
    return { bounds.left(), bounds.top() + (bounds.height() - height) / 2, bounds.width(), height };
}

// Example: bounds 200 wide, thumb 23, range 0 to 1, value 0.5 gives x = 0.5 * 177 = 88.5. An empty
// range puts the thumb at the left.
QRectF Slider::thumbRectForBounds(const QRectF& bounds, const QRectF&, double value) const
{
    QSizeF size = thumbSize();
    double range = m_maximum - m_minimum;
    double fraction = range > 0 ? (value - m_minimum) / range : 0;
    double x = bounds.left() + fraction * (bounds.width() - size.width());
    return { x, bounds.top() + (bounds.height() - size.height()) / 2, size.width(), size.height() };
}

// The height is always defaultHeight; the width is the one asked for, or the current one when none
// is given.
QSizeF Slider::sizeThatFits(const QSizeF& size) const { return { size.width() > 0 ? size.width() : bounds().width(), defaultHeight }; }

// A touch outside the thumb widened by thumbGrabMargin returns false and leaves m_movingThumb
// false, so continue and end do nothing for it. m_grabOffset keeps the thumb where it sits under
// the finger instead of jumping to centre on it.
bool Slider::beginTrackingWithTouch(const Touch& touch, const Event&)
{
    QRectF thumb = thumbRectForBounds(bounds(), trackRectForBounds(bounds()), m_value);
    QPointF point = touch.locationInView(this);
    m_movingThumb = thumb.adjusted(-thumbGrabMargin, -thumbGrabMargin, thumbGrabMargin, thumbGrabMargin).contains(point);
    m_grabOffset = point.x() - thumb.center().x();
    m_valueAtGrab = m_value;
    return m_movingThumb;
}

// Inverts the thumb mapping: x less the grab offset and half the thumb is the thumb's left edge.
// Example: width 200, thumb 23, offset 0, x 100 gives (100 - 11.5) / 177 = 0.5, the middle value.
void Slider::moveThumbTo(double x)
{
    double usable = bounds().width() - thumbSize().width();
    double fraction = usable > 0 ? (x - m_grabOffset - bounds().left() - thumbSize().width() / 2) / usable : 0;
    double before = m_value;
    setValue(m_minimum + std::clamp(fraction, 0.0, 1.0) * (m_maximum - m_minimum));
    // A continuous slider reports only moves that changed the value.
    if (m_continuous && m_value != before)
        sendActionsForControlEvents(ControlEventValueChanged);
}

bool Slider::continueTrackingWithTouch(const Touch& touch, const Event&)
{
    if (m_movingThumb)
        moveThumbTo(touch.locationInView(this).x());
    return m_movingThumb;
}

// The thumb makes a last move to where the finger lifted. A non-continuous slider compares with
// the value at the grab, so a drag that ends where it began reports nothing.
void Slider::endTrackingWithTouch(const Touch& touch, const Event&)
{
    if (!m_movingThumb)
        return;
    m_movingThumb = false;
    moveThumbTo(touch.locationInView(this).x());
    // A slider that is not continuous reports once, when the finger lifts.
    if (!m_continuous && m_value != m_valueAtGrab)
        sendActionsForControlEvents(ControlEventValueChanged);
}

void Slider::drawRect(QPainter& painter, const QRectF& rect)
{
    QRectF track = trackRectForBounds(rect);
    QRectF thumb = thumbRectForBounds(rect, track, m_value);
    // The thumb's centre splits the track into the minimum part on its left and the maximum part
    // on its right.
    double split = thumb.center().x();
    QRectF minimumPart(track.left(), track.top(), split - track.left(), track.height());
    QRectF maximumPart(split, track.top(), track.right() - split, track.height());
    Image minimumImage = minimumTrackImageForState(state());
    Image maximumImage = maximumTrackImageForState(state());
    // Track images are used only when both exist; otherwise the drawn track is used.
    if (!minimumImage.isNull() && !maximumImage.isNull()) {
        // Each track image is drawn across the whole track and clipped to its part, so the caps stay.
        painter.save();
        painter.setClipRect(minimumPart);
        minimumImage.drawInRect(painter, track);
        painter.restore();
        painter.save();
        painter.setClipRect(maximumPart);
        maximumImage.drawInRect(painter, track);
        painter.restore();
    } else {
        double radius = track.height() / 2;
        // Half the height as radius gives round ends. The same path is filled white under the
        // maximum-part clip and blue under the minimum-part clip, then outlined once across the
        // whole track.
        BezierPath whole = BezierPath::roundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), radius);
        painter.save();
        painter.setClipRect(maximumPart);
        whole.fill(painter, Qt::white);
        painter.restore();
        painter.save();
        painter.setClipRect(minimumPart);
        whole.fill(painter, QColor(36, 112, 216));
        painter.restore();
        whole.stroke(painter, QColor(120, 120, 120));
    }
    Image thumbImage = thumbImageForState(state());
    // A thumb image replaces the drawn knob entirely.
    if (!thumbImage.isNull()) {
        thumbImage.drawInRect(painter, thumb);
        return;
    }
    BezierPath knob = BezierPath::oval(thumb.adjusted(0.5, 0.5, -0.5, -0.5));
    QLinearGradient gradient(thumb.topLeft(), thumb.bottomLeft());
    gradient.setColorAt(0, Qt::white);
    // While highlighted, the bottom of the knob's gradient is darker.
    gradient.setColorAt(1, isHighlighted() ? QColor(180, 180, 180) : QColor(210, 210, 210));
    painter.fillPath(knob.painterPath(), gradient);
    knob.stroke(painter, QColor(140, 140, 140));
}
