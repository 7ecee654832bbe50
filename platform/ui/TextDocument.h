#pragma once

// The editable text behind text fields and text views: a QTextDocument with one cursor.
// Positions and ranges count UTF-16 code units, as the phone's ranges do, and a delete never
// splits a character made of two units.

#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"

#include <QColor>
#include <QTextDocument>
#include <string>

class QPainter;

struct TextRange {
    int location { 0 };
    int length { 0 };
    bool operator==(const TextRange&) const = default;
    int end() const { return location + length; }
};

class TextDocument {
public:
    TextDocument();

    std::string text() const;
    QString qtext() const;
    // Replaces everything; the cursor goes to the end.
    void setText(const std::string& text);
    int length() const;

    TextRange selectedRange() const { return m_selection; }
    void setSelectedRange(const TextRange& range);
    // Puts `text` in place of `range` (clamped) and the cursor after it.
    void replace(const TextRange& range, const std::string& text);
    // What the delete key removes: the selection, or the character before the cursor.
    TextRange rangeForDeleteBackward() const;

    void setFont(const Font& font);
    void setAlignment(TextAlignment alignment);
    // Wrap width; 0 or less: one unbounded line.
    void setTextWidth(double width);
    double height() const;
    double idealWidth() const;

    // Where the cursor is drawn, in document coordinates.
    QRectF caretRect() const;
    int positionAtPoint(const QPointF& point) const;

    // Draws the text with its top left at `origin`; the caret too when asked.
    void draw(QPainter& painter, const QPointF& origin, const QColor& color, bool caret) const;

private:
    mutable QTextDocument m_document;
    TextRange m_selection;
};
