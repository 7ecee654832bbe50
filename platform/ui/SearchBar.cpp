/*
 * Builds a search bar from a rounded text field and, once asked for, a Cancel button, and passes
 * the field's delegate calls and editing changes on to the bar's SearchBarDelegate. A private
 * FieldDelegate holds a raw pointer back to the bar; the destructor clears that pointer and
 * removes the control targets, so no callback reaches a bar that is gone. Layout puts the Cancel
 * button at the right edge, centred vertically, and gives the field the remaining width.
 */
#include "platform/ui/SearchBar.h"

#include "platform/ui/BarButton.h"
#include "platform/ui/BarButtonItem.h"

namespace {
// Gap kept at the bar's left and right edges and between the field and the Cancel button.
constexpr double margin = 6;
// The field keeps this height whatever the bar's height and is centred vertically in it.
constexpr double fieldHeight = 31;
}

// Passes the field's reports on as the bar's. It belongs to the bar, which clears it first
// when it goes.
class SearchBar::FieldDelegate : public TextFieldDelegate {
public:
    explicit FieldDelegate(SearchBar* bar)
        : m_bar(bar)
    {
    }
    void forget() { m_bar = nullptr; }

    // With no bar or no delegate, editing may begin; otherwise the delegate decides.
    bool textFieldShouldBeginEditing(TextField&) override
    {
        auto delegate = m_bar ? m_bar->delegate() : nullptr;
        return !delegate || delegate->searchBarShouldBeginEditing(*m_bar);
    }
    void textFieldDidBeginEditing(TextField&) override
    {
        if (auto delegate = m_bar ? m_bar->delegate() : nullptr)
            delegate->searchBarTextDidBeginEditing(*m_bar);
    }
    void textFieldDidEndEditing(TextField&) override
    {
        if (auto delegate = m_bar ? m_bar->delegate() : nullptr)
            delegate->searchBarTextDidEndEditing(*m_bar);
    }
    // Return in the field is reported as the Search button, and the answer to the field is false
    // whatever the delegate does.
    bool textFieldShouldReturn(TextField&) override
    {
        if (auto delegate = m_bar ? m_bar->delegate() : nullptr)
            delegate->searchBarSearchButtonClicked(*m_bar);
        return false;
    }

private:
    SearchBar* m_bar;
};

SearchBar::SearchBar(const QRectF& frame)
    : BarView(frame)
{
    setAutoresizingMask(AutoresizingFlexibleWidth);
    m_field = std::make_shared<TextField>();
    m_field->setBorderStyle(TextBorderStyle::RoundedRect);
    m_field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    m_field->setFont(Font::systemFont(15));
    m_fieldDelegate = std::make_shared<FieldDelegate>(this);
    m_field->setDelegate(m_fieldDelegate);
    // Each editing change is passed on with the field's current text. The weak delegate is locked
    // on every event, so a freed delegate is skipped.
    m_field->addTarget(ControlEventEditingChanged, [this](Control&) {
        // The field lives in this bar; its events come while the bar is alive.
        auto keepAlive = weak_from_this().lock();
        if (auto delegate = m_delegate.lock())
            delegate->searchBarTextDidChange(*this, m_field->text());
    });
    addSubview(m_field);
}

SearchBar::~SearchBar()
{
    // Clearing the back pointer first means any later call through FieldDelegate finds no bar and
    // does nothing. Removing the targets drops the lambdas that capture this.
    m_fieldDelegate->forget();
    m_field->removeAllTargets();
    if (m_cancelButton)
        m_cancelButton->removeAllTargets();
}

void SearchBar::setShowsCancelButton(bool shows, bool)
{
    m_showsCancelButton = shows;
    // The button is made only when it is first shown and is dropped when hidden, so showing it
    // again builds a new one.
    if (shows && !m_cancelButton) {
        auto item = std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel);
        m_cancelButton = std::make_shared<BarButton>(item);
        m_cancelButton->setBordersPlainItems(true);
        // The button takes the bar's colour here, and again on every layout, so a later colour
        // change reaches it.
        m_cancelButton->setButtonColor(buttonColor());
        m_cancelButton->addTarget(ControlEventTouchUpInside, [this](Control&) {
            auto keepAlive = weak_from_this().lock();
            if (auto delegate = m_delegate.lock())
                delegate->searchBarCancelButtonClicked(*this);
        });
        addSubview(m_cancelButton);
    } else if (!shows && m_cancelButton) {
        m_cancelButton->removeFromSuperview();
        m_cancelButton.reset();
    }
    setNeedsLayout();
}

void SearchBar::layoutSubviews()
{
    // Example: bounds 320 wide, button 60 wide. right starts at 314 and the button's x is 254;
    // right becomes 248, so the field is at x 6 and 242 wide.
    QRectF area = bounds();
    double right = area.right() - margin;
    if (m_cancelButton) {
        m_cancelButton->setButtonColor(buttonColor());
        QSizeF size = m_cancelButton->sizeThatFits(QSizeF());
        m_cancelButton->setFrame(QRectF(right - size.width(), area.center().y() - size.height() / 2, size.width(), size.height()));
        right = m_cancelButton->frame().left() - margin;
    }
    // std::max keeps the width from going negative when the button leaves no room.
    m_field->setFrame(QRectF(area.left() + margin, area.center().y() - fieldHeight / 2, std::max(0.0, right - area.left() - margin), fieldHeight));
}
