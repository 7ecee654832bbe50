/*
 * Splits a UTF-8 string into drawable lines with Qt's font metrics, then measures or paints them.
 * lines() does all the breaking. A one-line request joins the text and may elide it. Otherwise
 * each explicit paragraph is wrapped by QTextLayout, and lines over maxLines are folded into the
 * last kept line. measure() and draw() both go through lines(), so a measured size and a drawn
 * result use the same line breaks. draw() first caps the line count by how many line heights fit
 * the rect.
 */
#include "platform/ui/TextLayout.h"

#include "platform/ui/PrecomposedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace {

// Only the three truncating modes map to a Qt elide side; WordWrap, CharacterWrap and Clip give
// ElideNone.
Qt::TextElideMode elideMode(LineBreakMode mode)
{
    switch (mode) {
    case LineBreakMode::HeadTruncation:
        return Qt::ElideLeft;
    case LineBreakMode::MiddleTruncation:
        return Qt::ElideMiddle;
    case LineBreakMode::TailTruncation:
        return Qt::ElideRight;
    default:
        return Qt::ElideNone;
    }
}

// False for Clip and both wrap modes: overflowing text is then kept whole, and its full width is
// reported.
bool truncates(LineBreakMode mode)
{
    return mode == LineBreakMode::HeadTruncation || mode == LineBreakMode::MiddleTruncation || mode == LineBreakMode::TailTruncation;
}

}

// Rounded up so stacked lines land on whole points: a line spacing of 14.4 gives 15.
double TextLayout::lineHeight(const Font& font) { return std::ceil(QFontMetricsF(font.qfont()).lineSpacing()); }

std::vector<TextLayout::Line> TextLayout::lines(const std::string& text, const Font& font, double width, int maxLines, LineBreakMode mode)
{
    std::vector<Line> result;
    if (text.empty())
        return result;
    QFontMetricsF metrics(font.qfont());
    // All splitting and measuring work on the drawn form, which is also what each returned Line
    // carries.
    const QString all = PrecomposedText::drawnForm(QString::fromStdString(text), font.qfont());
    bool unlimitedWidth = width <= 0;

    // One line only: no wrapping; the line is truncated or clipped to the width.
    if (maxLines == 1) {
        QString line = all;
        // Explicit breaks become spaces, so the single line still holds every word.
        line.replace('\n', ' ');
        // Elides only when the text is wider than the width, e.g. 180 points of text in 120 is cut
        // on the mode's side.
        if (!unlimitedWidth && truncates(mode) && metrics.horizontalAdvance(line) > width)
            line = metrics.elidedText(line, elideMode(mode), width);
        result.push_back({ line, metrics.horizontalAdvance(line) });
        return result;
    }

    QTextOption option;
    // CharacterWrap may break inside any word; the other modes break at spaces and split a word
    // only when it alone is wider than the line.
    option.setWrapMode(mode == LineBreakMode::CharacterWrap ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QStringList paragraphs = all.split('\n');
    for (int p = 0; p < paragraphs.size(); ++p) {
        const QString& paragraph = paragraphs[p];
        // An empty paragraph, as between the two newlines of "a\n\nb", still yields a zero-width
        // line so the blank line keeps its height.
        if (paragraph.isEmpty()) {
            result.push_back({ QString(), 0 });
        } else {
            QTextLayout layout(paragraph, font.qfont());
            layout.setTextOption(option);
            layout.beginLayout();
            while (true) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                // Without a width limit each paragraph comes out as one line.
                line.setLineWidth(unlimitedWidth ? 1e9 : width);
                QString piece = paragraph.mid(line.textStart(), line.textLength());
                // The space a line broke at is dropped so it adds nothing to the width used for
                // alignment.
                while (piece.endsWith(' '))
                    piece.chop(1);
                result.push_back({ piece, metrics.horizontalAdvance(piece) });
            }
            layout.endLayout();
        }
        // One line past the limit is enough to know text is left over, so later paragraphs are not
        // laid out; a long paragraph can still add several extra lines before this check.
        if (maxLines > 0 && int(result.size()) > maxLines)
            break;
    }
    if (maxLines > 0 && int(result.size()) > maxLines) {
        // Text left over: the last shown line takes the rest and is truncated.
        QString rest;
        // Joins every line from the last kept one onward with single spaces: maxLines 2 and lines
        // "a", "b", "c" give rest "b c" and result "a", "b c".
        for (size_t i = size_t(maxLines) - 1; i < result.size(); ++i)
            rest += (rest.isEmpty() ? QString() : QStringLiteral(" ")) + result[i].text;
        result.resize(size_t(maxLines));
        if (truncates(mode) && !unlimitedWidth)
            rest = metrics.elidedText(rest, elideMode(mode), width);
        result.back() = { rest, metrics.horizontalAdvance(rest) };
    }
    return result;
}

QSizeF TextLayout::measure(const std::string& text, const Font& font, double width, int maxLines, LineBreakMode mode)
{
    // An empty text gives no lines and a zero size.
    auto laid = lines(text, font, width, maxLines, mode);
    if (laid.empty())
        return { 0, 0 };
    double widest = 0;
    for (auto& line : laid)
        widest = std::max(widest, line.width);
    // A last line that was not elided can be wider than the limit; the size never exceeds the
    // given width.
    if (width > 0)
        widest = std::min(widest, width);
    // Three lines of a 15-point font give a height of 45.
    return { std::ceil(widest), std::ceil(lineHeight(font) * double(laid.size())) };
}

void TextLayout::draw(QPainter& painter, const std::string& text, const Font& font, const QRectF& rect, TextAlignment alignment,
    LineBreakMode mode, int maxLines, const QColor& color)
{
    // Nothing is painted for empty text or a fully transparent colour.
    if (text.empty() || color.alpha() == 0)
        return;
    double height = lineHeight(font);
    // The extra half point lets a rect just short of a whole number of lines still take the last
    // one: height 44.6 with 15-point lines gives floor(45.1 / 15) = 3. At least one line is always
    // drawn.
    int fitting = std::max(1, int(std::floor((rect.height() + 0.5) / height)));
    int limit = maxLines > 0 ? std::min(maxLines, fitting) : fitting;
    auto laid = lines(text, font, rect.width(), limit, mode);
    QFontMetricsF metrics(font.qfont());
    double total = height * double(laid.size());
    // The block is centred vertically; when it is taller than the rect, it starts above the rect's
    // top.
    double y = rect.top() + (rect.height() - total) / 2;
    // The font and pen are set only between save and restore, so the caller's painter state is
    // unchanged afterwards.
    painter.save();
    painter.setFont(font.qfont());
    painter.setPen(color);
    for (auto& line : laid) {
        double x = rect.left();
        if (alignment == TextAlignment::Center)
            x += (rect.width() - line.width) / 2;
        else if (alignment == TextAlignment::Right)
            x += rect.width() - line.width;
        // QPainter::drawText with a point draws at the baseline, so the ascent is added to the
        // line's top.
        painter.drawText(QPointF(x, y + metrics.ascent()), line.text);
        y += height;
    }
    painter.restore();
}
