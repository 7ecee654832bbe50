#pragma once

// A search bar: a rounded text field on a bar, with an optional Cancel button. It is first
// responder through its field; return in the field is the Search button. The delegate hears
// when editing begins and ends, each change of the text made by the user, Search and Cancel.

#include "platform/ui/BarView.h"
#include "platform/ui/TextField.h"

class SearchBar;
class BarButton;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) { }
    virtual void searchBarTextDidEndEditing(SearchBar&) { }
    virtual void searchBarTextDidChange(SearchBar&, const std::string&) { }
    virtual void searchBarSearchButtonClicked(SearchBar&) { }
    virtual void searchBarCancelButtonClicked(SearchBar&) { }
};

class SearchBar : public BarView {
public:
    explicit SearchBar(const QRectF& frame = QRectF(0, 0, 320, barHeight));
    ~SearchBar() override;

    std::string text() const { return m_field->text(); }
    void setText(const std::string& text) { m_field->setText(text); }
    const std::string& placeholder() const { return m_field->placeholder(); }
    void setPlaceholder(const std::string& placeholder) { m_field->setPlaceholder(placeholder); }
    bool showsCancelButton() const { return m_showsCancelButton; }
    void setShowsCancelButton(bool shows, bool animated = false);
    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<SearchBarDelegate> delegate() const { return m_delegate.lock(); }

    std::shared_ptr<TextField> searchField() const { return m_field; }
    std::shared_ptr<BarButton> cancelButton() const { return m_cancelButton; }

    bool becomeFirstResponder() override { return m_field->becomeFirstResponder(); }
    bool resignFirstResponder() override { return m_field->resignFirstResponder(); }
    bool canBecomeFirstResponder() const override { return m_field->canBecomeFirstResponder(); }

    void layoutSubviews() override;

private:
    class FieldDelegate;
    std::shared_ptr<TextField> m_field;
    std::shared_ptr<FieldDelegate> m_fieldDelegate;
    std::shared_ptr<BarButton> m_cancelButton;
    bool m_showsCancelButton { false };
    std::weak_ptr<SearchBarDelegate> m_delegate;
};
