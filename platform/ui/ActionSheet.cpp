/*
 * Shows an action sheet. The constructor adds the destructive, other and cancel titles in that
 * order, which fixes their indexes. buildPanel() rebuilds the sheet's contents on the window: a
 * wrapped title, then one button per index from top to bottom. The sheet's height comes from that
 * layout, and the sheet then slides up from below the bottom edge. The report methods pass each
 * stage to the delegate through a weak pointer, so they are skipped once the delegate is gone.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

namespace {
// Distances in points. cancelGap replaces gap above a cancel button that comes last.
constexpr double sideMargin = 20;
constexpr double buttonHeight = 44;
constexpr double gap = 8;
constexpr double cancelGap = 16;
// How long the sheet takes to rise.
constexpr double riseDuration = 0.3;
}

// For example, destructive "Delete", others "Share" and "Copy", and cancel "Cancel" get indexes 0
// to 3, with destructive 0 and cancel 3.
ActionSheet::ActionSheet(const std::string& title, std::weak_ptr<ActionSheetDelegate> delegate, const std::optional<std::string>& cancelButtonTitle,
    const std::optional<std::string>& destructiveButtonTitle, const std::vector<std::string>& otherButtonTitles)
    : m_title(title)
    , m_delegate(std::move(delegate))
{
    if (destructiveButtonTitle)
        setDestructiveIndex(addButtonWithTitle(*destructiveButtonTitle));
    for (auto& other : otherButtonTitles)
        addButtonWithTitle(other);
    if (cancelButtonTitle)
        setCancelButtonIndex(addButtonWithTitle(*cancelButtonTitle));
}

// The view or toolbar given is not used. Both call present().
void ActionSheet::showInView(const std::shared_ptr<View>&) { present(); }
void ActionSheet::showFromToolbar(const std::shared_ptr<Toolbar>&) { present(); }

std::shared_ptr<ActionSheet> ActionSheet::visibleActionSheet()
{
    auto panels = visiblePanels();
    // Walks visiblePanels from its end, so the last sheet in the list is returned and panels of
    // other kinds are skipped.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
        if (auto sheet = std::dynamic_pointer_cast<ActionSheet>(*it))
            return sheet;
    return nullptr;
}

void ActionSheet::buildPanel(Window& window, std::vector<std::shared_ptr<Button>>& buttons)
{
    // Iterates over a copy because removeFromSuperview changes the list. This drops any views left
    // from an earlier build.
    for (auto& subview : std::vector(subviews()))
        subview->removeFromSuperview();
    double width = window.bounds().width();
    double inner = width - 2 * sideMargin;
    double y = gap + 4;
    bool dark = m_style == ActionSheetStyle::BlackTranslucent || m_style == ActionSheetStyle::BlackOpaque;
    if (!m_title.empty()) {
        auto label = std::make_shared<Label>();
        label->setFont(Font::systemFont(13));
        label->setTextColor(dark ? QColor(Qt::white) : QColor(220, 226, 235));
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreakMode::WordWrap);
        label->setText(m_title);
        // The label wraps within the inner width and takes the height its text needs.
        double height = label->sizeThatFits(QSizeF(inner, 0)).height();
        label->setFrame(QRectF(sideMargin, y, inner, height));
        addSubview(label);
        y += height + gap;
    }
    int count = numberOfButtons();
    buttons.resize(size_t(count));
    for (int index = 0; index < count; ++index) {
        bool cancel = index == cancelButtonIndex();
        bool destructive = index == destructiveButtonIndex();
        // Only a cancel button that is last, and not the only button, gets the wider gap. Delete
        // plus Cancel with no title: Delete at 12, Cancel at 64+8=72, and a height of 124+8=132.
        if (cancel && index == count - 1 && count > 1)
            y += cancelGap - gap;
        auto button = std::make_shared<Button>(QRectF(sideMargin, y, inner, buttonHeight));
        button->setTitle(buttonTitleAtIndex(index), ControlStateNormal);
        button->titleLabel()->setFont(Font::boldSystemFont(19));
        // When one index is both destructive and cancel, the red fill wins.
        QColor fill = destructive ? QColor(200, 30, 30) : cancel ? QColor(60, 60, 60) : QColor(245, 245, 245);
        button->setTitleColor(destructive || cancel ? QColor(Qt::white) : QColor(Qt::black), ControlStateNormal);
        button->setTitleColor(Qt::white, ControlStateHighlighted);
        button->setBackgroundColor(fill);
        button->setCornerRadius(8);
        button->setBorderWidth(1);
        button->setBorderColor(QColor(0, 0, 0, 120));
        addSubview(button);
        buttons[size_t(index)] = button;
        y += buttonHeight + gap;
    }
    y += gap;
    double height = y;
    QRectF finalFrame(0, window.bounds().height() - height, width, height);
    setBackgroundColor(dark ? QColor(0, 0, 0, m_style == ActionSheetStyle::BlackOpaque ? 255 : 200) : QColor(72, 88, 112, 250));
    window.addSubview(sharedView());
    // The sheet is first placed one height below the window's bottom without animation, so only
    // the rise to finalFrame is animated.
    performWithoutAnimation([&] { setFrame(finalFrame.translated(0, height)); });
    animateWithDuration(riseDuration, [&] { setFrame(finalFrame); });
}

void ActionSheet::reportWillPresent()
{
    // The lock yields nothing once the delegate is destroyed, so no report reaches it.
    if (auto delegate = m_delegate.lock())
        delegate->willPresentActionSheet(*this);
}

void ActionSheet::reportDidPresent()
{
    if (auto delegate = m_delegate.lock())
        delegate->didPresentActionSheet(*this);
}

void ActionSheet::reportClicked(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->actionSheetClickedButtonAtIndex(*this, index);
}

void ActionSheet::reportWillDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->actionSheetWillDismissWithButtonIndex(*this, index);
}

void ActionSheet::reportDidDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->actionSheetDidDismissWithButtonIndex(*this, index);
}
