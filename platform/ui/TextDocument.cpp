#include "platform/ui/TextDocument.h"

#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <limits>

namespace {
const QColor caretColor(66, 107, 242);
const QColor selectionColor(180, 205, 245);
constexpr double caretWidth = 2;
// How far back a delete looks for the start of the character before the cursor: more than any
// real character (a flag, a family emoji, a letter with its marks) takes.
constexpr int characterLookBehind = 64;

bool isRegionalIndicatorAt(const QString& text, int index)
{
    // U+1F1E6 to U+1F1FF: the pair D83C DDE6 to D83C DDFF.
    return index >= 0 && index + 1 < text.size() && text[index].unicode() == 0xD83C && text[index + 1].unicode() >= 0xDDE6
        && text[index + 1].unicode() <= 0xDDFF;
}

bool isInsideLineBreak(const QString& text, int position)
{
    return position > 0 && position < text.size() && text[position - 1] == u'\r' && text[position] == u'\n';
}

// How many regional indicators stand in a row just before `end`.
int regionalIndicatorsBefore(const QString& text, int end)
{
    int count = 0;
    while (isRegionalIndicatorAt(text, end - 2 * (count + 1)))
        ++count;
    return count;
}
}

TextDocument::TextDocument() = default;

void TextDocument::setPlainText(const QString& text)
{
    m_text = text;
    m_layout.reset();
    m_selection = { length(), 0 };
}

void TextDocument::setSelectedRange(const TextRange& range)
{
    int location = std::clamp(range.location, 0, length());
    int end = location + std::clamp(range.length, 0, length() - location);
    if (isInsideLineBreak(m_text, location))
        --location;
    if (isInsideLineBreak(m_text, end))
        --end;
    m_selection = { location, std::max(0, end - location) };
}

QString TextDocument::withLineBreaks(const QString& text, QStringView lineBreak)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar unit = text[index];
        if (unit != u'\r' && unit != u'\n') {
            result += unit;
            continue;
        }
        if (unit == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n')
            ++index;
        result += lineBreak;
    }
    return result;
}

QStringView TextDocument::lineBreakText(LineBreak lineBreak)
{
    switch (lineBreak) {
    case LineBreak::LineFeed:
        return u"\n";
    case LineBreak::CarriageReturnLineFeed:
        return u"\r\n";
    case LineBreak::AsInserted:
        break;
    }
    return {};
}

void TextDocument::replace(const TextRange& range, const std::string& text)
{
    int location = std::clamp(range.location, 0, length());
    int end = std::clamp(range.end(), location, length());
    QString inserted = QString::fromStdString(text);
    m_text.replace(location, end - location, inserted);
    m_layout.textReplaced(location, end - location, int(inserted.size()));
    m_selection = { location + int(inserted.size()), 0 };
}

TextRange TextDocument::rangeForDeleteBackward() const
{
    if (m_selection.length > 0)
        return m_selection;
    const int end = m_selection.location;
    if (end <= 0)
        return { 0, 0 };
    // A flag is a pair of regional indicators, paired from the start of their run. Qt's
    // grapheme breaks lose count after an emoji and would leave half a flag behind.
    if (const int indicators = regionalIndicatorsBefore(m_text, end); indicators > 0) {
        const int length = indicators % 2 == 0 ? 4 : 2;
        return { end - length, length };
    }
    const int start = std::max(0, end - characterLookBehind);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text.constData() + start, end - start);
    finder.setPosition(end - start);
    qsizetype previous = finder.toPreviousBoundary();
    if (previous < 0)
        previous = end - start - 1;
    return { start + int(previous), end - start - int(previous) };
}

void TextDocument::setFont(const Font& font) { m_layout.setFont(font.qfont()); }

void TextDocument::setAlignment(TextAlignment alignment)
{
    m_layout.setAlignment(alignment == TextAlignment::Center ? Qt::AlignHCenter
            : alignment == TextAlignment::Right              ? Qt::AlignRight
                                                             : Qt::AlignLeft);
}

void TextDocument::setTextWidth(double width) { m_layout.setWidth(width); }

QRectF TextDocument::caretRect(int position) const { return m_layout.caretRect(position, caretWidth); }

void TextDocument::draw(QPainter& painter, const QPointF& origin, const QColor& color, bool caret) const
{
    // Heights below may still be estimates: the region reaches past any text.
    draw(painter, origin, QRectF(0, 0, 1, std::numeric_limits<double>::max() / 4), color, caret);
}

void TextDocument::draw(QPainter& painter, const QPointF& origin, const QRectF& visible, const QColor& color, bool caret) const
{
    painter.save();
    painter.setPen(color);
    m_layout.draw(painter, origin, visible, m_selection.location, m_selection.end(), selectionColor);
    if (caret && m_selection.length == 0)
        painter.fillRect(caretRect().translated(origin), caretColor);
    painter.restore();
}
