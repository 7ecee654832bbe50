#pragma once

// The editable text behind text fields and text views: the text as it is (every character
// kept, "\r\n" included, so a save writes back exactly what was read), one selection, and a
// layout that is made only for the part that is looked at (ChunkedTextLayout), so a text of
// many megabytes edits as quickly as a line. Positions and ranges count UTF-16 code units, as
// the phone's ranges do, and a delete never splits a character.

#include "platform/ui/ChunkedTextLayout.h"
#include "platform/ui/Font.h"
#include "platform/ui/LineBreak.h"
#include "platform/ui/TextLayout.h"

#include <QColor>
#include <QString>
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
    TextDocument(const TextDocument&) = delete;
    TextDocument& operator=(const TextDocument&) = delete;

    std::string text() const { return m_text.toStdString(); }
    const QString& qtext() const { return m_text; }
    // `text` with each of its line breaks ("\r\n", a lone "\r", "\n") written as `lineBreak`.
    static QString withLineBreaks(const QString& text, QStringView lineBreak);
    // The characters of `lineBreak`; empty for LineBreak::AsInserted.
    static QStringView lineBreakText(LineBreak lineBreak);

    // Replace everything; the cursor goes to the end.
    void setText(const std::string& text) { setPlainText(QString::fromStdString(text)); }
    void setPlainText(const QString& text);
    int length() const { return int(m_text.size()); }

    TextRange selectedRange() const { return m_selection; }
    // Clamped to the text; an end between the "\r" and the "\n" of a line break moves before
    // the "\r", so the break is never split by what is typed there.
    void setSelectedRange(const TextRange& range);
    // Puts `text` in place of `range` (clamped) and the cursor after it.
    void replace(const TextRange& range, const std::string& text);
    // What the delete key removes: the selection, or the character before the cursor.
    TextRange rangeForDeleteBackward() const;

    void setFont(const Font& font);
    void setAlignment(TextAlignment alignment);
    // Wrap width; 0 or less: one unbounded line.
    void setTextWidth(double width);
    // Estimated below and above what was laid out (see layoutRegion).
    double height() const { return m_layout.height(); }
    // Lays out the whole text: for fields.
    double idealWidth() const { return m_layout.idealWidth(); }
    // Lays out what shows between `top` and `bottom` (document coordinates) and answers how far
    // `top` must move to keep what was shown there in place.
    double layoutRegion(double top, double bottom) { return m_layout.layoutRegion(top, bottom); }

    // Where the cursor is drawn, in document coordinates; at `position` for the second.
    QRectF caretRect() const { return caretRect(m_selection.location); }
    QRectF caretRect(int position) const;
    int positionAtPoint(const QPointF& point) const { return m_layout.positionAtPoint(point); }
    // How the layout stands: how much of it is laid out.
    const ChunkedTextLayout& layout() const { return m_layout; }

    // Draws the text with its top left at `origin`; the caret too when asked. With `visible`
    // (document coordinates) only what lies there.
    void draw(QPainter& painter, const QPointF& origin, const QColor& color, bool caret) const;
    void draw(QPainter& painter, const QPointF& origin, const QRectF& visible, const QColor& color, bool caret) const;

private:
    QString m_text;
    TextRange m_selection;
    // Geometry is worked out when asked for, from const questions too.
    mutable ChunkedTextLayout m_layout { m_text };
};
