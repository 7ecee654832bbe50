/*
 * Draws the bar behind the navigation bar and the toolbar. The style, tint and translucency
 * setters all go through barAppearanceDidChange, which marks the bar and its direct subviews for
 * redraw. buttonColor() derives the colour for bordered buttons from the same settings that
 * drawRect paints with, so both agree.
 */
#include "platform/ui/BarView.h"

#include <QPainter>

BarView::BarView(const QRectF& frame)
    : View(frame)
{
}

void BarView::setBarStyle(BarStyle style)
{
    m_barStyle = style;
    barAppearanceDidChange();
}

void BarView::setTintColor(const QColor& color)
{
    m_tintColor = color;
    barAppearanceDidChange();
}

void BarView::setTranslucent(bool translucent)
{
    m_translucent = translucent;
    barAppearanceDidChange();
}

void BarView::barAppearanceDidChange()
{
    // Subviews are marked as well because buttons take their colour from the bar. Only direct
    // subviews are reached.
    setNeedsDisplay();
    for (auto& subview : subviews())
        subview->setNeedsDisplay();
}

QColor BarView::buttonColor() const
{
    // Order of precedence: a valid tint wins (darkened by darker(115)), then either black style
    // gives dark grey, and otherwise the default blue-grey is used.
    if (m_tintColor.isValid())
        return m_tintColor.darker(115);
    if (m_barStyle != BarStyle::Default)
        return QColor(40, 40, 40);
    return QColor(88, 113, 150);
}

// The height is always barHeight. A requested width of 0 or less falls back to the current bounds'
// width.
QSizeF BarView::sizeThatFits(const QSizeF& size) const { return { size.width() > 0 ? size.width() : bounds().width(), barHeight }; }

void BarView::drawRect(QPainter& painter, const QRectF& rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    // Each branch puts two stops at 0.5 and 0.5001, which makes a hard edge halfway down: a
    // lighter top half over a darker bottom half.
    if (m_tintColor.isValid()) {
        gradient.setColorAt(0, m_tintColor.lighter(150));
        gradient.setColorAt(0.5, m_tintColor.lighter(115));
        gradient.setColorAt(0.5001, m_tintColor);
        gradient.setColorAt(1, m_tintColor.darker(110));
    } else if (m_barStyle == BarStyle::Default) {
        gradient.setColorAt(0, QColor(176, 188, 205));
        gradient.setColorAt(0.5, QColor(135, 154, 181));
        gradient.setColorAt(0.5001, QColor(118, 138, 168));
        gradient.setColorAt(1, QColor(109, 132, 162));
    } else {
        // Black and BlackTranslucent share one gradient. Only the alpha differs: 160 for the
        // translucent style, fully opaque 255 for Black.
        int alpha = m_barStyle == BarStyle::BlackTranslucent ? 160 : 255;
        gradient.setColorAt(0, QColor(70, 70, 70, alpha));
        gradient.setColorAt(0.5, QColor(30, 30, 30, alpha));
        gradient.setColorAt(0.5001, QColor(10, 10, 10, alpha));
        gradient.setColorAt(1, QColor(0, 0, 0, alpha));
    }
    painter.fillRect(rect, gradient);
    // A dark one-point line is drawn along the bottom edge, then a faint white one along the top.
    painter.fillRect(QRectF(rect.left(), rect.bottom() - 1, rect.width(), 1), QColor(0, 0, 0, 120));
    painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 1), QColor(255, 255, 255, 60));
}
