#include "platform/ui/TextView.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Keyboard.h"

#include <QPainter>

TextView::TextView(const QRectF& frame)
    : ScrollView(frame)
{
    setBackgroundColor(Qt::white);
    setAlwaysBounceVertical(true);
    m_text.setFont(m_font);
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate)
{
    m_delegate = delegate;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

void TextView::setText(const std::string& text)
{
    m_text.setText(text);
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setFont(const Font& font)
{
    m_font = font;
    m_text.setFont(font);
    updateContentSize();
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
    double width = std::max(0.0, bounds().width() - 2 * textInset);
    m_text.setTextWidth(width);
    m_laidOutWidth = bounds().width();
    setContentSize(QSizeF(bounds().width(), m_text.height() + 2 * textInset));
}

void TextView::layoutSubviews()
{
    if (bounds().width() != m_laidOutWidth)
        updateContentSize();
}

void TextView::scrollRangeToVisible(const TextRange& range)
{
    TextRange saved = m_text.selectedRange();
    m_text.setSelectedRange({ range.end(), 0 });
    QRectF caret = m_text.caretRect().translated(textInset, textInset);
    m_text.setSelectedRange(saved);
    scrollRectToVisible(caret.adjusted(0, 0, 0, textInset), false);
}

void TextView::scrollCaretToVisible()
{
    QRectF caret = m_text.caretRect().translated(textInset, textInset);
    scrollRectToVisible(caret.adjusted(0, 0, 0, textInset), false);
}

bool TextView::canBecomeFirstResponder() const { return m_editable && window() != nullptr; }

bool TextView::agreesToBecomeFirstResponder()
{
    auto delegate = m_delegate.lock();
    return !delegate || delegate->textViewShouldBeginEditing(*this);
}

bool TextView::canResignFirstResponder() const
{
    auto delegate = m_delegate.lock();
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
    auto keepAlive = weak_from_this().lock();
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->textViewShouldChangeTextInRange(*this, range, replacement))
        return;
    m_text.replace(range, replacement);
    updateContentSize();
    scrollCaretToVisible();
    setNeedsDisplay();
    if (delegate) {
        delegate->textViewDidChangeSelection(*this);
        delegate->textViewDidChange(*this);
    }
    NotificationCenter::defaultCenter().post(textDidChangeNotification, keepAlive);
}

void TextView::insertText(const std::string& text)
{
    if (!m_editing || text.empty())
        return;
    userEdit(m_text.selectedRange(), text);
}

void TextView::deleteBackward()
{
    if (!m_editing)
        return;
    TextRange range = m_text.rangeForDeleteBackward();
    if (range.length == 0)
        return;
    userEdit(range, {});
}

void TextView::touchesEnded(const TouchSet& touches, const Event&)
{
    Touch* touch = touches.anyObject();
    if (!touch || !m_editable)
        return;
    auto keepAlive = weak_from_this().lock();
    QPointF point = touch->locationInView(this) - QPointF(textInset, textInset);
    if (!isFirstResponder() && !becomeFirstResponder())
        return;
    m_text.setSelectedRange({ m_text.positionAtPoint(point), 0 });
    if (auto delegate = m_delegate.lock())
        delegate->textViewDidChangeSelection(*this);
    setNeedsDisplay();
}

void TextView::drawRect(QPainter& painter, const QRectF& rect)
{
    ScrollView::drawRect(painter, rect);
    m_text.draw(painter, QPointF(textInset, textInset), m_textColor, m_editing);
}
