/*
 * Builds an alert panel on top of ButtonPanel. The constructors register the buttons, cancel first
 * when one is given. The action form also fills a list of completion actions in the same order as
 * the buttons. buildPanel rebuilds the subviews from nothing: title and message labels from the
 * top, then the buttons, and then a box sized to fit and centred in the window. The report methods
 * pass ButtonPanel's events on to the weakly held delegate, and reportDidDismiss then runs the
 * pressed button's action.
 */
#include "platform/ui/AlertView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace {
constexpr double margin = 11;
constexpr double buttonHeight = 43;
constexpr double gap = 8;
const QColor boxColor(4, 19, 56, 242);
}

AlertView::AlertView(const std::string& title, const std::string& message, std::weak_ptr<AlertViewDelegate> delegate,
    const std::optional<std::string>& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles)
    : m_title(title)
    , m_message(message)
    , m_delegate(std::move(delegate))
{
    // Cancel is added before the others, and the index that addButtonWithTitle returns for it
    // becomes the cancel index.
    if (cancelButtonTitle)
        setCancelButtonIndex(addButtonWithTitle(*cancelButtonTitle));
    for (auto& other : otherButtonTitles)
        addButtonWithTitle(other);
}

AlertView::AlertView(const std::string& title, const std::string& message, const std::optional<AlertAction>& cancelAction,
    const std::vector<AlertAction>& otherActions)
    : m_title(title)
    , m_message(message)
{
    if (cancelAction) {
        setCancelButtonIndex(addButtonWithTitle(cancelAction->title));
        // Actions are pushed in the same order as their buttons, so each position in m_actions
        // matches a button added in that order. An alert made with a delegate keeps this list
        // empty.
        m_actions.push_back(cancelAction->action);
    }
    for (auto& other : otherActions) {
        addButtonWithTitle(other.title);
        m_actions.push_back(other.action);
    }
}

void AlertView::show() { present(); }

std::shared_ptr<AlertView> AlertView::visibleAlert()
{
    auto panels = visiblePanels();
    // The search runs from the end of the panel list, so the last alert in it wins. Panels that
    // are not alerts are skipped.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
        if (auto alert = std::dynamic_pointer_cast<AlertView>(*it))
            return alert;
    return nullptr;
}

void AlertView::buildPanel(Window& window, std::vector<std::shared_ptr<Button>>& buttons)
{
    // The loop walks a copy, because removeFromSuperview changes the live subview list. Nothing
    // from an earlier build survives.
    for (auto& subview : std::vector(subviews()))
        subview->removeFromSuperview();
    // With boxWidth 284 and margin 11, the content width is 284 - 22 = 262.
    double inner = boxWidth - 2 * margin;
    double y = margin + 4;
    auto addLabel = [&](const std::string& text, const Font& font) {
        // An empty title or message adds neither a label nor its gap.
        if (text.empty())
            return;
        auto label = std::make_shared<Label>();
        label->setFont(font);
        label->setTextColor(Qt::white);
        label->setShadowColor(QColor(0, 0, 0, 160));
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreakMode::WordWrap);
        label->setText(text);
        // A width of inner with height 0 lets the label wrap freely. The height it reports sets
        // both the frame and the next y.
        QSizeF size = label->sizeThatFits(QSizeF(inner, 0));
        label->setFrame(QRectF(margin, y, inner, size.height()));
        addSubview(label);
        y += size.height() + gap;
    };
    addLabel(m_title, Font::boldSystemFont(18));
    addLabel(m_message, Font::systemFont(16));
    y += 4;

    int count = numberOfButtons();
    buttons.resize(size_t(count));
    auto makeButton = [&](int index, const QRectF& frame) {
        auto button = std::make_shared<Button>(frame);
        button->setTitle(buttonTitleAtIndex(index), ControlStateNormal);
        button->titleLabel()->setFont(Font::boldSystemFont(18));
        button->setBackgroundColor(index == cancelButtonIndex() ? QColor(255, 255, 255, 40) : QColor(255, 255, 255, 70));
        button->setCornerRadius(6);
        button->setBorderWidth(1);
        button->setBorderColor(QColor(255, 255, 255, 90));
        addSubview(button);
        buttons[size_t(index)] = button;
    };
    if (count == 2) {
        double width = (inner - gap) / 2;
        // Cancel goes on the left when it is index 1; otherwise index 0 is on the left. Each half
        // is (262 - 8) / 2 = 127 points wide.
        int left = cancelButtonIndex() == 1 ? 1 : 0;
        makeButton(left, QRectF(margin, y, width, buttonHeight));
        makeButton(1 - left, QRectF(margin + width + gap, y, width, buttonHeight));
        y += buttonHeight + margin;
    } else {
        std::vector<int> order;
        for (int i = 0; i < count; ++i)
            if (i != cancelButtonIndex())
                order.push_back(i);
        // Cancel is left out of the loop above and appended here, so it is stacked last. A cancel
        // index outside 0..count-1 adds nothing.
        if (cancelButtonIndex() >= 0 && cancelButtonIndex() < count)
            order.push_back(cancelButtonIndex());
        for (int index : order) {
            makeButton(index, QRectF(margin, y, inner, buttonHeight));
            y += buttonHeight + gap;
        }
        // This swaps the last button's trailing gap for the bottom margin. For one button, y grows
        // by 43 + 8 + 11 - 8 = 54.
        y += margin - gap;
    }
    double height = y;
    // The box is centred in the window's bounds, and its height is the y reached by the layout.
    setFrame(QRectF((window.bounds().width() - boxWidth) / 2, (window.bounds().height() - height) / 2, boxWidth, height));
    setBackgroundColor(boxColor);
    setCornerRadius(10);
    setBorderWidth(2);
    setBorderColor(QColor(255, 255, 255, 200));
    window.addSubview(sharedView());
}

void AlertView::reportWillPresent()
{
    if (auto delegate = m_delegate.lock())
        delegate->willPresentAlertView(*this);
}

void AlertView::reportDidPresent()
{
    if (auto delegate = m_delegate.lock())
        delegate->didPresentAlertView(*this);
}

void AlertView::reportClicked(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->alertViewClickedButtonAtIndex(*this, index);
}

void AlertView::reportWillDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->alertViewWillDismissWithButtonIndex(*this, index);
}

void AlertView::reportDidDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->alertViewDidDismissWithButtonIndex(*this, index);
    // The delegate hears first, then the action runs. Only an index within m_actions that holds a
    // non-empty function runs anything.
    if (index >= 0 && index < int(m_actions.size()) && m_actions[size_t(index)]) {
        auto action = m_actions[size_t(index)];
        action();
    }
}
