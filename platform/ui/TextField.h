#pragma once

// A one-line text field. A tap makes it first responder (the keyboard shows); typed text and
// the delete key edit it, each edit first offered to the delegate, then reported as
// editing-changed and with the "UITextFieldTextDidChangeNotification". Return asks the
// delegate and sends editing-did-end-on-exit. Text set from code reports nothing.

#include "platform/ui/Control.h"
#include "platform/ui/TextDocument.h"

class TextField;

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) { }
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) { }
    virtual bool textFieldShouldChangeCharactersInRange(TextField&, const TextRange&, const std::string&) { return true; }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

class TextField : public Control {
public:
    static constexpr const char* textDidChangeNotification = "UITextFieldTextDidChangeNotification";
    static constexpr const char* textDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
    static constexpr const char* textDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

    explicit TextField(const QRectF& frame = {});

    std::string text() const { return m_text.text(); }
    void setText(const std::string& text);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(const std::string& placeholder);
    const Font& font() const { return m_font; }
    void setFont(const Font& font);
    const QColor& textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    TextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(TextBorderStyle style);
    TextFieldViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(TextFieldViewMode mode);
    bool clearsOnBeginEditing() const { return m_clearsOnBeginEditing; }
    void setClearsOnBeginEditing(bool clears) { m_clearsOnBeginEditing = clears; }
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure);
    // Kept for the screens that set them; the keyboard stand-in has one layout.
    void setAutocorrectionEnabled(bool enabled) { m_autocorrection = enabled; }
    bool isAutocorrectionEnabled() const { return m_autocorrection; }
    void setAutocapitalizationEnabled(bool enabled) { m_autocapitalization = enabled; }
    void setReturnKeyTitle(const std::string& title) { m_returnKeyTitle = title; }

    TextRange selectedRange() const { return m_text.selectedRange(); }
    void setSelectedRange(const TextRange& range);
    bool isEditing() const { return m_editing; }

    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<TextFieldDelegate> delegate() const { return m_delegate.lock(); }

    // The clear button's place, while it shows.
    QRectF clearButtonRect() const;
    // The text as the field shows it. While not editing, text wider than the field is cut at
    // its tail, at a whole character, with an ellipsis, as the phone's text fields do; while
    // editing it is all there and scrolls instead. A secure field shows bullets.
    std::string displayedText() const;

    void setEnabled(bool enabled) override;
    bool canBecomeFirstResponder() const override;
    bool canResignFirstResponder() const override;
    bool hasTextInput() const override { return true; }
    bool hasText() const override { return m_text.length() > 0; }
    void insertText(const std::string& text) override;
    void deleteBackward() override;

    void endTrackingWithTouch(const Touch& touch, const Event& event) override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

protected:
    bool agreesToBecomeFirstResponder() override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    QRectF textRect() const;
    bool isCutShort() const;
    void drawDocument(QPainter& painter, const QRectF& area) const;
    bool showsClearButton() const;
    void userEdit(const TextRange& range, const std::string& replacement);

    TextDocument m_text;
    std::string m_placeholder;
    Font m_font { Font::systemFont(17) };
    QColor m_textColor { Qt::black };
    TextAlignment m_alignment { TextAlignment::Left };
    TextBorderStyle m_borderStyle { TextBorderStyle::None };
    TextFieldViewMode m_clearButtonMode { TextFieldViewMode::Never };
    bool m_clearsOnBeginEditing { false };
    bool m_secure { false };
    bool m_autocorrection { true };
    bool m_autocapitalization { true };
    std::string m_returnKeyTitle;
    bool m_editing { false };
    std::weak_ptr<TextFieldDelegate> m_delegate;
};
