/*
 * Draws a spinner of spokes whose brightness follows the clock. startAnimating() and
 * stopAnimating() use m_animating so that each start makes one beginContinuousRedraw and each stop
 * one matching endContinuousRedraw. The destructor ends a redraw request that is still held.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "platform/core/Clock.h"
#include "platform/ui/Screen.h"

#include <QPainter>
#include <cmath>

namespace {
constexpr int spokeCount = 12;
// One turn a second, as the phone's spinner.
constexpr double turnsPerSecond = 1.0;

QColor defaultColor(ActivityIndicatorViewStyle style)
{
    return style == ActivityIndicatorViewStyle::Gray ? QColor(128, 128, 128) : QColor(Qt::white);
}
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(QRectF(QPointF(0, 0), sizeForStyle(style)))
    , m_style(style)
    , m_color(defaultColor(style))
{
    // Starts hidden, lets touches pass through, and is drawn over what lies behind it.
    setUserInteractionEnabled(false);
    setOpaque(false);
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView()
{
    // Balances the request that startAnimating() made.
    if (m_animating)
        Screen::endContinuousRedraw();
}

QSizeF ActivityIndicatorView::sizeForStyle(ActivityIndicatorViewStyle style)
{
    return style == ActivityIndicatorViewStyle::WhiteLarge ? QSizeF(37, 37) : QSizeF(20, 20);
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style)
{
    m_style = style;
    // Changing the style also resets the color to that style's default, so a color set earlier is
    // lost.
    m_color = defaultColor(style);
    // The view keeps its center while its size changes.
    QPointF c = center();
    QSizeF size = sizeForStyle(style);
    setBounds(QRectF(QPointF(0, 0), size));
    setCenter(c);
    setNeedsDisplay();
}

void ActivityIndicatorView::setColor(const QColor& color)
{
    m_color = color;
    setNeedsDisplay();
}

void ActivityIndicatorView::startAnimating()
{
    setHidden(false);
    // Calling it again while spinning begins no second redraw request.
    if (m_animating)
        return;
    m_animating = true;
    Screen::beginContinuousRedraw();
}

void ActivityIndicatorView::stopAnimating()
{
    if (m_animating) {
        m_animating = false;
        Screen::endContinuousRedraw();
    }
    if (m_hidesWhenStopped)
        setHidden(true);
    // Stopped, the lead spoke is 0, so the spinner redraws at rest.
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // Only while stopped does the setting change visibility at once.
    if (!m_animating)
        setHidden(hides);
}

QSizeF ActivityIndicatorView::sizeThatFits(const QSizeF&) const { return sizeForStyle(m_style); }

void ActivityIndicatorView::drawRect(QPainter& painter, const QRectF& rect)
{
    double side = std::min(rect.width(), rect.height());
    double outer = side / 2;
    double inner = outer * 0.45;
    double thickness = std::max(2.0, side / 11);
    // Twelve spoke steps per second. For example, now()=2.25 gives floor(27)=27, and 27%12=3.
    int lead = m_animating ? int(std::floor(Clock::now() * turnsPerSecond * spokeCount)) % spokeCount : 0;
    painter.save();
    painter.translate(rect.center());
    for (int i = 0; i < spokeCount; ++i) {
        // The leading spoke is brightest; the ones behind it fade.
        int behind = (lead - i + spokeCount) % spokeCount;
        QColor color = m_color;
        // The lead spoke keeps the color's full alpha. The spoke 11 behind it keeps 0.2 of that
        // alpha.
        color.setAlphaF(float(color.alphaF() * (1.0 - 0.8 * behind / double(spokeCount - 1))));
        painter.save();
        // The extra -90 degrees makes spoke 0 point up.
        painter.rotate(i * 360.0 / spokeCount - 90);
        QPen pen(color, thickness, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // Stopping half a thickness short keeps the round cap inside the view. At 20 points: outer
        // 10, inner 4.5, thickness 2, so each line runs from 4.5 to 9.
        painter.drawLine(QPointF(inner, 0), QPointF(outer - thickness / 2, 0));
        painter.restore();
    }
    painter.restore();
}
