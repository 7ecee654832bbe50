#include "platform/ui/TextDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>

namespace {
const QColor caretColor(66, 107, 242);
constexpr double caretWidth = 2;
}

TextDocument::TextDocument()
{
    m_document.setDocumentMargin(0);
    m_document.setUndoRedoEnabled(false);
}

QString TextDocument::qtext() const { return m_document.toPlainText(); }

std::string TextDocument::text() const { return qtext().toStdString(); }

int TextDocument::length() const { return int(qtext().size()); }

void TextDocument::setText(const std::string& text)
{
    m_document.setPlainText(QString::fromStdString(text));
    m_selection = { length(), 0 };
}

void TextDocument::setSelectedRange(const TextRange& range)
{
    int location = std::clamp(range.location, 0, length());
    int length = std::clamp(range.length, 0, this->length() - location);
    m_selection = { location, length };
}

void TextDocument::replace(const TextRange& range, const std::string& text)
{
    int location = std::clamp(range.location, 0, length());
    int end = std::clamp(range.end(), location, length());
    QTextCursor cursor(&m_document);
    cursor.setPosition(location);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    QString inserted = QString::fromStdString(text);
    cursor.insertText(inserted);
    m_selection = { location + int(inserted.size()), 0 };
}

TextRange TextDocument::rangeForDeleteBackward() const
{
    if (m_selection.length > 0)
        return m_selection;
    if (m_selection.location <= 0)
        return { 0, 0 };
    QTextCursor cursor(&m_document);
    cursor.setPosition(m_selection.location);
    cursor.movePosition(QTextCursor::PreviousCharacter);
    return { cursor.position(), m_selection.location - cursor.position() };
}

void TextDocument::setFont(const Font& font) { m_document.setDefaultFont(font.qfont()); }

void TextDocument::setAlignment(TextAlignment alignment)
{
    QTextOption option = m_document.defaultTextOption();
    option.setAlignment(alignment == TextAlignment::Center ? Qt::AlignHCenter : alignment == TextAlignment::Right ? Qt::AlignRight : Qt::AlignLeft);
    m_document.setDefaultTextOption(option);
}

void TextDocument::setTextWidth(double width)
{
    QTextOption option = m_document.defaultTextOption();
    option.setWrapMode(width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    m_document.setDefaultTextOption(option);
    m_document.setTextWidth(width > 0 ? width : -1);
}

double TextDocument::height() const { return m_document.size().height(); }

double TextDocument::idealWidth() const { return m_document.idealWidth(); }

QRectF TextDocument::caretRect() const
{
    QTextBlock block = m_document.findBlock(m_selection.location);
    if (!block.isValid())
        block = m_document.lastBlock();
    QTextLayout* layout = block.layout();
    QRectF blockRect = m_document.documentLayout()->blockBoundingRect(block);
    int inBlock = std::max(0, m_selection.location - block.position());
    QTextLine line = layout ? layout->lineForTextPosition(inBlock) : QTextLine();
    if (!line.isValid()) {
        double lineHeight = QFontMetricsF(m_document.defaultFont()).height();
        return { blockRect.left(), blockRect.top(), caretWidth, lineHeight };
    }
    double x = line.cursorToX(inBlock);
    return { blockRect.left() + x, blockRect.top() + line.y(), caretWidth, line.height() };
}

int TextDocument::positionAtPoint(const QPointF& point) const
{
    int position = m_document.documentLayout()->hitTest(point, Qt::FuzzyHit);
    return position < 0 ? length() : position;
}

void TextDocument::draw(QPainter& painter, const QPointF& origin, const QColor& color, bool caret) const
{
    painter.save();
    painter.translate(origin);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, color);
    if (m_selection.length > 0) {
        QAbstractTextDocumentLayout::Selection selection;
        QTextCursor cursor(&m_document);
        cursor.setPosition(m_selection.location);
        cursor.setPosition(m_selection.end(), QTextCursor::KeepAnchor);
        selection.cursor = cursor;
        selection.format.setBackground(QColor(180, 205, 245));
        context.selections.append(selection);
    }
    m_document.documentLayout()->draw(&painter, context);
    if (caret && m_selection.length == 0)
        painter.fillRect(caretRect(), caretColor);
    painter.restore();
}
