/*
 * A one-line editable field built on a `TextDocument`. The first-responder callbacks set
 * `m_editing`, and `insertText` and `deleteBackward` do nothing unless it is set. Each user edit
 * goes through `userEdit`, which asks the delegate, replaces the text, redraws, sends
 * editing-changed and posts the change notification. Drawing paints the border and clips to
 * `textRect()`. It then shows the placeholder, then either tail-truncated text (not editing, too
 * wide) or the document scrolled to keep the caret in view; the clear button comes last. Secure
 * entry draws a bullet document of the same length, so selection positions carry over unchanged.
 */
#include "platform/ui/TextField.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PrecomposedText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {
// Inset on each side of the text when there is a border; half of it separates the clear button
// from the right edge.
constexpr double borderPadding = 8;
constexpr double clearButtonSide = 19;
// Secure entry shows a bullet per character.
const QString bullet = QString(QChar(0x2022));
}

TextField::TextField(const QRectF& frame)
    : Control(frame)
{
    setOpaque(false);
    m_text.setFont(m_font);
    // A width of 0 gives one unbounded line, so `idealWidth()` is the full width of the text.
    m_text.setTextWidth(0);
    setContentVerticalAlignment(ContentVerticalAlignment::Center);
}

void TextField::setText(const std::string& text)
{
    m_text.setText(text);
    setNeedsDisplay();
}

void TextField::setPlaceholder(const std::string& placeholder)
{
    m_placeholder = placeholder;
    setNeedsDisplay();
}

void TextField::setFont(const Font& font)
{
    m_font = font;
    m_text.setFont(font);
    setNeedsDisplay();
}

void TextField::setTextColor(const QColor& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style)
{
    m_borderStyle = style;
    setNeedsDisplay();
}

void TextField::setClearButtonMode(TextFieldViewMode mode)
{
    m_clearButtonMode = mode;
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure)
{
    m_secure = secure;
    setNeedsDisplay();
}

void TextField::setSelectedRange(const TextRange& range)
{
    m_text.setSelectedRange(range);
    setNeedsDisplay();
}

bool TextField::canBecomeFirstResponder() const { return isEnabled() && window() != nullptr; }

// Disabling only takes the field out of editing; it keeps its look, since screens disable fields
// to show names that are not to be edited rather than to show them unavailable.
void TextField::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    // A field disabled while editing gives up first responder, which ends editing and reports it.
    if (!enabled && isFirstResponder())
        resignFirstResponder();
}

bool TextField::agreesToBecomeFirstResponder()
{
    auto delegate = m_delegate.lock();
    // With no delegate, or one that has expired, the field agrees.
    return !delegate || delegate->textFieldShouldBeginEditing(*this);
}

bool TextField::canResignFirstResponder() const
{
    auto delegate = m_delegate.lock();
    return !delegate || delegate->textFieldShouldEndEditing(const_cast<TextField&>(*this));
}

void TextField::didBecomeFirstResponder()
{
    // Holds the field alive through delegate callbacks and serves as the notification's object; it
    // is null when no `shared_ptr` owns the field.
    auto keepAlive = weak_from_this().lock();
    m_editing = true;
    // Clearing happens before the cursor is placed, so the cursor always starts at the end of
    // whatever text remains.
    if (m_clearsOnBeginEditing)
        m_text.setText({});
    m_text.setSelectedRange({ m_text.length(), 0 });
    Keyboard::show();
    if (auto delegate = m_delegate.lock())
        delegate->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    NotificationCenter::defaultCenter().post(textDidBeginEditingNotification, keepAlive);
    setNeedsDisplay();
}

void TextField::didResignFirstResponder()
{
    auto keepAlive = weak_from_this().lock();
    m_editing = false;
    Keyboard::hideSoon();
    if (auto delegate = m_delegate.lock())
        delegate->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    NotificationCenter::defaultCenter().post(textDidEndEditingNotification, keepAlive);
    setNeedsDisplay();
}

void TextField::userEdit(const TextRange& range, const std::string& replacement)
{
    auto keepAlive = weak_from_this().lock();
    // A refused edit is dropped with no change, redraw or report.
    if (auto delegate = m_delegate.lock(); delegate && !delegate->textFieldShouldChangeCharactersInRange(*this, range, replacement))
        return;
    m_text.replace(range, replacement);
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    NotificationCenter::defaultCenter().post(textDidChangeNotification, keepAlive);
}

void TextField::insertText(const std::string& text)
{
    if (!m_editing)
        return;
    // Only the exact string "\n" counts as return; the delegate's answer is not used, and the
    // action is sent either way.
    if (text == "\n") {
        auto keepAlive = weak_from_this().lock();
        if (auto delegate = m_delegate.lock())
            delegate->textFieldShouldReturn(*this);
        sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
        return;
    }
    std::string line = text;
    // Line breaks inside longer text become spaces, so "a\nb" is inserted as "a b".
    std::replace(line.begin(), line.end(), '\n', ' ');
    userEdit(m_text.selectedRange(), line);
}

void TextField::deleteBackward()
{
    if (!m_editing)
        return;
    TextRange range = m_text.rangeForDeleteBackward();
    // With the cursor at the start and nothing selected there is nothing to delete, so no report
    // is made.
    if (range.length == 0)
        return;
    userEdit(range, {});
}

bool TextField::showsClearButton() const
{
    if (m_text.length() == 0)
        return false;
    switch (m_clearButtonMode) {
    case TextFieldViewMode::Never:
        return false;
    case TextFieldViewMode::WhileEditing:
        return m_editing;
    case TextFieldViewMode::UnlessEditing:
        return !m_editing;
    case TextFieldViewMode::Always:
        return true;
    }
    return false;
}

QRectF TextField::clearButtonRect() const
{
    if (!showsClearButton())
        return {};
    QRectF b = bounds();
    // For bounds (0, 0, 200, 31): x = 200 − 4 − 19 = 177, y = 15.5 − 9.5 = 6, a 19 by 19 square.
    return { b.right() - borderPadding / 2 - clearButtonSide, b.center().y() - clearButtonSide / 2, clearButtonSide, clearButtonSide };
}

QRectF TextField::textRect() const
{
    QRectF area = bounds();
    if (m_borderStyle != TextBorderStyle::None)
        area.adjust(borderPadding, 0, -borderPadding, 0);
    if (showsClearButton())
        area.setRight(clearButtonRect().left() - 4);
    return area;
}

bool TextField::isCutShort() const
{
    // While editing, text is never cut; it scrolls instead.
    if (m_editing || m_text.length() == 0)
        return false;
    // The width is measured on what is actually drawn: bullets for secure entry, otherwise the
    // precomposed drawn form.
    const QString shown = m_secure ? bullet.repeated(m_text.length()) : PrecomposedText::drawnForm(m_text.qtext(), m_font.qfont());
    return QFontMetricsF(m_font.qfont()).horizontalAdvance(shown) > textRect().width();
}

std::string TextField::displayedText() const
{
    const std::string shown = m_secure ? bullet.repeated(m_text.length()).toStdString() : m_text.text();
    if (!isCutShort())
        return shown;
    auto lines = TextLayout::lines(shown, m_font, std::max(0.0, textRect().width()), 1, LineBreakMode::TailTruncation);
    if (lines.empty())
        return {};
    // The line is in its drawn form; the field answers with its own characters up to the cut.
    const QString& cut = lines.front().text;
    const QString text = QString::fromStdString(shown);
    const PrecomposedText drawn(text, m_font.qfont());
    if (drawn.isUnchanged())
        return cut.toStdString();
    // `kept` counts the leading units where the cut line matches the drawn form. The answer is the
    // field's own text up to the matching text position, followed by the rest of the cut line (the
    // ellipsis onward).
    const int kept = int(std::mismatch(cut.begin(), cut.end(), drawn.drawn().begin(), drawn.drawn().end()).first - cut.begin());
    return (text.left(drawn.textPosition(kept)) + cut.mid(kept)).toStdString();
}

void TextField::endTrackingWithTouch(const Touch& touch, const Event&)
{
    // A touch that ends outside the field does nothing.
    if (!isTouchInside())
        return;
    auto keepAlive = weak_from_this().lock();
    // The clear button empties the text without making the field first responder. It asks
    // `textFieldShouldClear`, not the change-characters question, and still reports an edit.
    if (clearButtonRect().contains(touch.locationInView(this))) {
        if (auto delegate = m_delegate.lock(); delegate && !delegate->textFieldShouldClear(*this))
            return;
        m_text.setText({});
        setNeedsDisplay();
        sendActionsForControlEvents(ControlEventEditingChanged);
        NotificationCenter::defaultCenter().post(textDidChangeNotification, keepAlive);
        return;
    }
    becomeFirstResponder();
}

void TextField::drawDocument(QPainter& painter, const QRectF& area) const
{
    TextDocument shown;
    const TextDocument* document = &m_text;
    if (m_secure) {
        // One bullet per UTF-16 unit keeps the bullet document the same length, so the real
        // selection applies to it directly.
        QString bullets = bullet.repeated(m_text.length());
        shown.setFont(m_font);
        shown.setTextWidth(0);
        shown.setText(bullets.toStdString());
        shown.setSelectedRange(m_text.selectedRange());
        document = &shown;
    }
    double width = document->idealWidth();
    double x = area.left();
    if (m_alignment == TextAlignment::Center)
        x += (area.width() - width) / 2;
    else if (m_alignment == TextAlignment::Right)
        x += area.width() - width;
    // While editing, text wider than the field scrolls so that the caret stays in view.
    double caretX = x + document->caretRect().right();
    // Example: with x = 8, a caret right edge of 192 and an area right of 180, caretX is 200, so x
    // moves to −12 and the caret sits at the right edge.
    if (m_editing && caretX > area.right())
        x -= caretX - area.right();
    // The text is centred vertically in the area.
    double y = area.top() + (area.height() - document->height()) / 2;
    document->draw(painter, QPointF(x, y), m_textColor, m_editing);
}

void TextField::drawRect(QPainter& painter, const QRectF& rect)
{
    switch (m_borderStyle) {
    case TextBorderStyle::None:
        break;
    case TextBorderStyle::Line:
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case TextBorderStyle::Bezel:
        painter.fillRect(rect, Qt::white);
        painter.setPen(QPen(QColor(110, 110, 110), 1));
        painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case TextBorderStyle::RoundedRect: {
        BezierPath box = BezierPath::roundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 7);
        box.fill(painter, Qt::white);
        box.stroke(painter, QColor(150, 150, 150));
        break;
    }
    }
    QRectF area = textRect();
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    // The placeholder is drawn only when the text is empty, in grey, cut at its tail to one line.
    if (m_text.length() == 0 && !m_placeholder.empty()) {
        TextLayout::draw(painter, m_placeholder, m_font, area, m_alignment, LineBreakMode::TailTruncation, 1, QColor(178, 178, 178));
    }
    // Being cut short requires non-empty text and not editing, so the truncated text never draws
    // over the placeholder.
    if (isCutShort())
        TextLayout::draw(painter, displayedText(), m_font, area, m_alignment, LineBreakMode::TailTruncation, 1, m_textColor);
    else
        drawDocument(painter, area);
    painter.restore();

    // Drawn after the clip is restored, so the button is not clipped to the text area.
    QRectF clear = clearButtonRect();
    if (!clear.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(178, 178, 178));
        painter.drawEllipse(clear);
        painter.setPen(QPen(Qt::white, 2));
        QPointF c = clear.center();
        painter.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
        painter.drawLine(c + QPointF(4, -4), c + QPointF(-4, 4));
    }
}
