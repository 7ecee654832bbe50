/*
 * Holds a count and paints it as a pill in drawRect. The pill is as high as the text measured in a
 * bold 16-point system font, as wide as the text plus that height, and centred horizontally at the
 * view's top. drawWithCount stores the count and asks for a repaint; setCount only stores it.
 */
#include "Classes/CustomUI/NumberWithBadge.h"

#include "platform/core/StringFormat.h"
#include "platform/ui/Font.h"

#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kPillColor = QColor::fromRgbF(0.55f, 0.6f, 0.7f, 1.0f);
constexpr double kFontSize = 16;
}

NumberWithBadge::NumberWithBadge(const QRectF& frame)
    : View(frame)
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
}

void NumberWithBadge::drawWithCount(int count)
{
    m_count = count;
    setNeedsDisplay();
}

void NumberWithBadge::drawRect(QPainter& painter, const QRectF& rect)
{
    const std::string text = formatString("%d", m_count);
    const Font font = Font::boldSystemFont(kFontSize);
    const QSizeF textSize = font.sizeOfString(text);
    const double w = textSize.width();
    const double h = textSize.height();
    const double r = h / 2;
    // For example, text 20 wide and 19 high in a 60-point view makes the pill 39 wide, starting at
    // x0 = 10.5.
    const double x0 = (rect.width() - (w + h)) / 2;

    // Two half circles joined by straight edges: the left one from the top round to the
    // bottom, the right one from the bottom round to the top.
    QPainterPath pill;
    pill.moveTo(x0 + r, 0);
    // Qt measures angles counter-clockwise from three o'clock, so starting at 90 and sweeping 180
    // runs from the top round the left side to the bottom.
    pill.arcTo(QRectF(x0, 0, h, h), 90, 180);
    pill.lineTo(x0 + r + w, h);
    pill.arcTo(QRectF(x0 + w, 0, h, h), 270, 180);
    pill.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(pill, kPillColor);

    painter.setPen(Qt::white);
    painter.setFont(font.qfont());
    // The text starts where the left half circle ends, at x0 + r, level with the pill's top.
    painter.drawText(QRectF(x0 + r, rect.y(), rect.width(), rect.height()), Qt::AlignLeft | Qt::AlignTop,
        QString::fromStdString(text));
    painter.restore();
}
