#pragma once

// A scrolling, multi-line text view, editable by default. A tap makes it first responder and
// puts the cursor where the finger was; typed text (return included) and the delete key edit
// it. Each user edit is first offered to the delegate (textViewShouldChangeTextInRange), then
// reported with textViewDidChange and the "UITextViewTextDidChangeNotification"; text set from
// code reports nothing.
//
// With a line break set (setLineBreak), every line break in typed or pasted text ("\r\n", a
// lone "\r", "\n") goes in as that one, so a text keeps the line ends it has; the delegate is
// offered the text as it will go in. A "\r\n" shows as one line break: the cursor never stands
// inside it and one delete takes it whole.
//
// Only what shows is laid out (TextDocument), so texts of many megabytes scroll and edit
// quickly. The content height is partly an estimate until scrolling reaches the rest; as it
// becomes exact the view moves its offset along, so what shows stays still.

#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TextDocument.h"

#include <optional>

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) { }
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) { }
    virtual bool textViewShouldChangeTextInRange(TextView&, const TextRange&, const std::string&) { return true; }
    virtual void textViewDidChange(TextView&) { }
    virtual void textViewDidChangeSelection(TextView&) { }
};

class TextView : public ScrollView {
public:
    static constexpr const char* textDidChangeNotification = "UITextViewTextDidChangeNotification";
    // Space between the view's edge and its text.
    static constexpr double textInset = 8;

    explicit TextView(const QRectF& frame = {});

    std::string text() const { return m_text.text(); }
    void setText(const std::string& text);
    // The same text as Qt holds it: a big text read or written this way is not converted
    // once more.
    const QString& plainText() const { return m_text.qtext(); }
    void setPlainText(const QString& text);
    const Font& font() const { return m_font; }
    void setFont(const Font& font);
    const QColor& textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);
    LineBreak lineBreak() const { return m_lineBreak; }
    void setLineBreak(LineBreak lineBreak) { m_lineBreak = lineBreak; }
    void setAutocorrectionEnabled(bool enabled) { m_autocorrection = enabled; }
    bool isAutocorrectionEnabled() const { return m_autocorrection; }

    TextRange selectedRange() const { return m_text.selectedRange(); }
    void setSelectedRange(const TextRange& range);
    void scrollRangeToVisible(const TextRange& range);
    bool isEditing() const { return m_editing; }
    // The text position closest to a point of the view (bounds coordinates).
    int closestPositionToPoint(const QPointF& point) const;
    const TextDocument& document() const { return m_text; }

    void setDelegate(std::weak_ptr<TextViewDelegate> delegate);
    std::shared_ptr<TextViewDelegate> delegate() const { return m_delegate.lock(); }

    bool canBecomeFirstResponder() const override;
    bool canResignFirstResponder() const override;
    bool hasTextInput() const override { return true; }
    bool hasText() const override { return m_text.length() > 0; }
    void insertText(const std::string& text) override;
    void deleteBackward() override;

    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;
    // A text view keeps its touches: a tap places the cursor, nothing goes up the chain.
    void touchesBegan(const TouchSet&, const Event&) override { }
    void touchesMoved(const TouchSet&, const Event&) override { }
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet&, const Event&) override { }

protected:
    bool agreesToBecomeFirstResponder() override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    void userEdit(const TextRange& range, const std::string& replacement);
    void updateContentSize();
    void scrollPositionToVisible(int position);
    void keepTopLineAcrossWidthChange();

    TextDocument m_text;
    Font m_font { Font::systemFont(12) };
    QColor m_textColor { Qt::black };
    TextAlignment m_alignment { TextAlignment::Left };
    bool m_editable { true };
    LineBreak m_lineBreak { LineBreak::AsInserted };
    bool m_autocorrection { true };
    bool m_editing { false };
    // The caret after an edit, or a range's end, asked to be in view: the next layout keeps it
    // there once the lines around it are real.
    std::optional<int> m_positionToShow;
    double m_laidOutWidth { 0 };
    std::weak_ptr<TextViewDelegate> m_delegate;
};
