/*
 * A scrolling text view that wraps a TextDocument (m_text), with the text inset by textInset on
 * every side. A point in the document is therefore the matching point in the view's bounds minus
 * the inset. The setters pass each change to the document, recompute the content size and ask for
 * layout and display. layoutSubviews lays out only the visible region, adjusts the offset as
 * heights change, and keeps a requested position in view. Typing, deleting and taps go through the
 * delegate and userEdit; text set from code bypasses both.
 */
#include "platform/ui/TextView.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Keyboard.h"

#include <QPainter>
#include <algorithm>

TextView::TextView(const QRectF& frame)
    : ScrollView(frame)
{
    setBackgroundColor(Qt::white);
    setAlwaysBounceVertical(true);
    m_text.setFont(m_font);
    // Text set before the first layout is cut for wrapping at once.
    m_text.setTextWidth(std::max(0.0, frame.width() - 2 * textInset));
    // Recorded so the first layoutSubviews does not rewrap at a width already used.
    m_laidOutWidth = frame.width();
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate)
{
    m_delegate = delegate;
    // The same object also acts as the scroll delegate; it is locked here, so a delegate that is
    // already gone leaves the scroll delegate empty.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

void TextView::setText(const std::string& text) { setPlainText(QString::fromStdString(text)); }

void TextView::setPlainText(const QString& text)
{
    m_text.setPlainText(text);
    updateContentSize();
    setNeedsLayout();
    setNeedsDisplay();
}

void TextView::setFont(const Font& font)
{
    m_font = font;
    m_text.setFont(font);
    updateContentSize();
    setNeedsLayout();
    setNeedsDisplay();
}

void TextView::setTextColor(const QColor& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    m_text.setAlignment(alignment);
    setNeedsDisplay();
}

void TextView::setEditable(bool editable)
{
    m_editable = editable;
    // A view that stops being editable while it holds the keyboard asks to resign;
    // didResignFirstResponder then ends the editing state.
    if (!editable && isFirstResponder())
        resignFirstResponder();
}

void TextView::setSelectedRange(const TextRange& range)
{
    m_text.setSelectedRange(range);
    setNeedsDisplay();
}

void TextView::updateContentSize()
{
    // The content width follows the view, so there is no horizontal scrolling; a 400-point
    // document gives a content height of 416.
    const QSizeF size(bounds().width(), m_text.height() + 2 * textInset);
    // Set only on change, so repeated calls during layout passes do not reapply the same size.
    if (size != contentSize())
        setContentSize(size);
}

void TextView::keepTopLineAcrossWidthChange()
{
    const double width = std::max(0.0, bounds().width() - 2 * textInset);
    m_laidOutWidth = bounds().width();
    const double offset = contentOffset().y();
    // At or above the top there is no line to hold in place, so the text is only rewrapped.
    if (offset <= minimumContentOffset().y()) {
        m_text.setTextWidth(width);
        return;
    }
    // The line at the top of the view stays at the top, rewrapped.
    const int topPosition = m_text.positionAtPoint(QPointF(0, offset - textInset));
    const double topOnScreen = m_text.caretRect(topPosition).top() + textInset - offset;
    m_text.setTextWidth(width);
    shiftContentOffset(QPointF(0, m_text.caretRect(topPosition).top() + textInset - topOnScreen - offset));
}

void TextView::layoutSubviews()
{
    // Rewraps only when the width differs from the last one the text was wrapped for.
    if (bounds().width() != m_laidOutWidth)
        keepTopLineAcrossWidthChange();
    // Each pass makes more of what shows exact; a few passes settle even a jump to the caret.
    constexpr int maximumPasses = 4;
    for (int pass = 0; pass < maximumPasses; ++pass) {
        // The bounds origin is the content offset, so this is the visible part in document
        // coordinates.
        const QRectF visible = bounds().translated(-textInset, -textInset);
        // The returned shift is added to the offset along with the new content size, so what shows
        // stays in place.
        const double shift = m_text.layoutRegion(visible.top(), visible.bottom());
        updateContentSize();
        shiftContentOffset(QPointF(0, shift));
        // With no position waiting to be shown, one pass is enough.
        if (!m_positionToShow)
            break;
        // The caret rect in bounds coordinates, extended by the inset below so the caret keeps a
        // margin from the bottom edge.
        const QRectF shown = m_text.caretRect(*m_positionToShow).translated(textInset, textInset).adjusted(0, 0, 0, textInset);
        if (bounds().contains(shown))
            break;
        // Scrolling brings new lines into view whose heights may change, so the loop lays out
        // again and re-checks.
        scrollRectToVisible(shown, false);
    }
    // Cleared even if four passes did not bring the caret fully into view.
    m_positionToShow.reset();
    // Heights that became exact can leave the offset past the content's end.
    if (!isTracking() && !isDragging() && !isDecelerating()) {
        const double y = contentOffset().y();
        const double clamped = std::clamp(y, minimumContentOffset().y(), maximumContentOffset().y());
        shiftContentOffset(QPointF(0, clamped - y));
    }
}

// Only the range's end is brought into view.
void TextView::scrollRangeToVisible(const TextRange& range) { scrollPositionToVisible(range.end()); }

int TextView::closestPositionToPoint(const QPointF& point) const
{
    return m_text.positionAtPoint(point - QPointF(textInset, textInset));
}

void TextView::scrollPositionToVisible(int position)
{
    // The caret may sit among estimated lines: it is scrolled to now, and m_positionToShow makes
    // the next layout correct the position once those lines are exact.
    QRectF caret = m_text.caretRect(position).translated(textInset, textInset);
    // Updated first so the scroll limits use the current content height.
    updateContentSize();
    scrollRectToVisible(caret.adjusted(0, 0, 0, textInset), false);
    m_positionToShow = position;
    setNeedsLayout();
}

// Only an editable view in a window can take the keyboard.
bool TextView::canBecomeFirstResponder() const { return m_editable && window() != nullptr; }

bool TextView::agreesToBecomeFirstResponder()
{
    auto delegate = m_delegate.lock();
    // Without a delegate, editing may always begin.
    return !delegate || delegate->textViewShouldBeginEditing(*this);
}

bool TextView::canResignFirstResponder() const
{
    auto delegate = m_delegate.lock();
    // The delegate takes a non-const view, so constness is cast away for this query.
    return !delegate || delegate->textViewShouldEndEditing(const_cast<TextView&>(*this));
}

void TextView::didBecomeFirstResponder()
{
    m_editing = true;
    Keyboard::show();
    if (auto delegate = m_delegate.lock())
        delegate->textViewDidBeginEditing(*this);
    setNeedsDisplay();
}

void TextView::didResignFirstResponder()
{
    m_editing = false;
    Keyboard::hideSoon();
    if (auto delegate = m_delegate.lock())
        delegate->textViewDidEndEditing(*this);
    setNeedsDisplay();
}

void TextView::userEdit(const TextRange& range, const std::string& replacement)
{
    // A delegate or notification observer may drop the last other owner of this view; the locked
    // pointer also serves as the notification's object.
    auto keepAlive = weak_from_this().lock();
    auto delegate = m_delegate.lock();
    // A refused edit changes nothing and sends no callbacks or notification.
    if (delegate && !delegate->textViewShouldChangeTextInRange(*this, range, replacement))
        return;
    m_text.replace(range, replacement);
    // Scrolls to the selection's start as it stands after the replace.
    scrollPositionToVisible(m_text.selectedRange().location);
    setNeedsDisplay();
    if (delegate) {
        // Selection is reported before the text change.
        delegate->textViewDidChangeSelection(*this);
        delegate->textViewDidChange(*this);
    }
    NotificationCenter::defaultCenter().post(textDidChangeNotification, keepAlive);
}

void TextView::insertText(const std::string& text)
{
    // Keyboard input is ignored outside editing and when it is empty.
    if (!m_editing || text.empty())
        return;
    const QStringView lineBreak = TextDocument::lineBreakText(m_lineBreak);
    // The text goes in unchanged when the setting gives no line break text or the input has
    // neither "\r" nor "\n".
    if (lineBreak.isEmpty() || text.find_first_of("\r\n") == std::string::npos) {
        userEdit(m_text.selectedRange(), text);
        return;
    }
    // Converted before userEdit, so the delegate judges the converted text.
    userEdit(m_text.selectedRange(), TextDocument::withLineBreaks(QString::fromStdString(text), lineBreak).toStdString());
}

void TextView::deleteBackward()
{
    if (!m_editing)
        return;
    // The document chooses what one delete removes; an empty range, e.g. at the start of the text,
    // means there is nothing to delete.
    TextRange range = m_text.rangeForDeleteBackward();
    if (range.length == 0)
        return;
    userEdit(range, {});
}

void TextView::touchesEnded(const TouchSet& touches, const Event&)
{
    // Only one touch is used, and a view that is not editable ignores taps.
    Touch* touch = touches.anyObject();
    if (!touch || !m_editable)
        return;
    auto keepAlive = weak_from_this().lock();
    QPointF point = touch->locationInView(this);
    // If the view is not yet first responder, becoming one must succeed, and the delegate can
    // refuse; otherwise the cursor stays where it was.
    if (!isFirstResponder() && !becomeFirstResponder())
        return;
    // The tap collapses the selection to a cursor at the nearest text position.
    m_text.setSelectedRange({ closestPositionToPoint(point), 0 });
    if (auto delegate = m_delegate.lock())
        delegate->textViewDidChangeSelection(*this);
    setNeedsDisplay();
}

void TextView::drawRect(QPainter& painter, const QRectF& rect)
{
    ScrollView::drawRect(painter, rect);
    // The document draws at the inset origin; the dirty rect is moved into document coordinates
    // and the editing state is passed along.
    m_text.draw(painter, QPointF(textInset, textInset), rect.translated(-textInset, -textInset), m_textColor, m_editing);
}
