/*
 * Keeps a label's text attributes and draws them through TextLayout. Each setter here stores its
 * value and asks for a redraw; setText does so only when the text changes. drawRect chooses the
 * colour and takes the font from effectiveFont, then draws any shadow before the text.
 */
#include "platform/ui/Label.h"

#include <QPainter>

Label::Label(const QRectF& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void Label::setText(const std::string& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setNeedsDisplay();
}

void Label::setFont(const Font& font)
{
    m_font = font;
    setNeedsDisplay();
}

void Label::setTextColor(const QColor& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void Label::setHighlightedTextColor(const QColor& color)
{
    m_highlightedTextColor = color;
    setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void Label::setEnabled(bool enabled)
{
    m_enabled = enabled;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    m_lineBreakMode = mode;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    // Negative counts become 0, the "as many lines as fit" value.
    m_numberOfLines = std::max(0, lines);
    setNeedsDisplay();
}

void Label::setShadowColor(const QColor& color)
{
    m_shadowColor = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(const QPointF& offset)
{
    m_shadowOffset = offset;
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    m_adjustsFontSizeToFitWidth = adjusts;
    setNeedsDisplay();
}

Font Label::effectiveFont() const
{
    if (!m_adjustsFontSizeToFitWidth || m_numberOfLines != 1 || m_text.empty())
        return m_font;
    // The font shrinks one point at a time until the text fits the width or reaches the floor,
    // which is 1 without a minimum size. Example: at 17 points, a text too wide at 17 and 16 but
    // fitting at 15 comes back at 15.
    double width = bounds().width();
    Font font = m_font;
    double floor = m_minimumFontSize > 0 ? m_minimumFontSize : 1;
    while (font.pointSize() > floor && font.sizeOfString(m_text).width() > width)
        font = font.withSize(std::max(floor, font.pointSize() - 1));
    return font;
}

QSizeF Label::sizeThatFits(const QSizeF& size) const
{
    double width = m_numberOfLines == 1 ? 0 : size.width();
    return TextLayout::measure(m_text, m_font, width, m_numberOfLines, m_lineBreakMode);
}

void Label::drawRect(QPainter& painter, const QRectF& rect)
{
    QColor color = m_textColor;
    // The highlighted colour applies only when set; a disabled label draws at half alpha.
    if (m_highlighted && m_highlightedTextColor.isValid())
        color = m_highlightedTextColor;
    if (!m_enabled)
        color.setAlphaF(color.alphaF() * 0.5f);
    Font font = effectiveFont();
    // By default no shadow is drawn, because the default colour is invalid even though the offset
    // is not zero.
    if (m_shadowColor.isValid() && m_shadowColor.alpha() > 0 && !m_shadowOffset.isNull())
        TextLayout::draw(painter, m_text, font, rect.translated(m_shadowOffset), m_alignment, m_lineBreakMode, m_numberOfLines, m_shadowColor);
    TextLayout::draw(painter, m_text, font, rect, m_alignment, m_lineBreakMode, m_numberOfLines, color);
}
