#pragma once

// A label: text in a font and colour, aligned, on one or more lines, with an optional shadow.
// Like the phone's, it takes no touches by default and centres its text vertically.

#include "platform/ui/TextLayout.h"
#include "platform/ui/View.h"

class Label : public View {
public:
    explicit Label(const QRectF& frame = {});

    const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    const Font& font() const { return m_font; }
    void setFont(const Font& font);
    const QColor& textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    const QColor& highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(const QColor& color);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);
    // 0: as many lines as the height allows.
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    const QColor& shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor& color);
    const QPointF& shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(const QPointF& offset);
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSizeToFitWidth; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumFontSize() const { return m_minimumFontSize; }
    void setMinimumFontSize(double size) { m_minimumFontSize = size; }

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;
    // The font actually drawn: smaller than font() when it shrinks to fit the width.
    Font effectiveFont() const;

private:
    std::string m_text;
    Font m_font { Font::systemFont(17) };
    QColor m_textColor { Qt::black };
    QColor m_highlightedTextColor;
    bool m_highlighted { false };
    bool m_enabled { true };
    TextAlignment m_alignment { TextAlignment::Left };
    LineBreakMode m_lineBreakMode { LineBreakMode::TailTruncation };
    int m_numberOfLines { 1 };
    QColor m_shadowColor;
    QPointF m_shadowOffset { 0, -1 };
    bool m_adjustsFontSizeToFitWidth { false };
    double m_minimumFontSize { 0 };
};
