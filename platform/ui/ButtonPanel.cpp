/*
 * Holds a panel's titles and its cancel and destructive indices and, while the panel is shown, a
 * window of its own with a dimmed backdrop and the button views the subclass builds. A
 * process-wide stack keeps every shown panel alive, front one last: present() hides the current
 * front window and pushes itself, and dismissal erases the panel, then shows the new front and
 * makes it key. A button's touch-up-inside reaches buttonTapped, which reports the click and
 * dismisses. present() and dismissal call shared_from_this(), so the panel must be owned by a
 * shared_ptr.
 */
#include "platform/ui/ButtonPanel.h"

#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace {
std::vector<std::shared_ptr<ButtonPanel>>& panelStack()
{
    static std::vector<std::shared_ptr<ButtonPanel>> stack;
    return stack;
}
}

ButtonPanel::ButtonPanel()
{
    setOpaque(false);
}

ButtonPanel::~ButtonPanel() = default;

int ButtonPanel::addButtonWithTitle(const std::string& title)
{
    m_titles.push_back(title);
    return int(m_titles.size()) - 1;
}

std::string ButtonPanel::buttonTitleAtIndex(int index) const
{
    if (index < 0 || index >= int(m_titles.size()))
        return {};
    return m_titles[size_t(index)];
}

int ButtonPanel::indexOfButtonWithTitle(const std::string& title) const
{
    auto it = std::find(m_titles.begin(), m_titles.end(), title);
    return it == m_titles.end() ? -1 : int(it - m_titles.begin());
}

int ButtonPanel::firstOtherButtonIndex() const
{
    // With titles Cancel, Delete and OK, cancel 0 and destructive 1, this answers 2; with only the
    // first two titles, -1.
    for (int i = 0; i < int(m_titles.size()); ++i)
        if (i != m_cancelButtonIndex && i != m_destructiveButtonIndex)
            return i;
    return -1;
}

std::shared_ptr<Button> ButtonPanel::buttonViewAtIndex(int index) const
{
    if (!m_visible || index < 0 || index >= int(m_buttons.size()))
        return nullptr;
    return m_buttons[size_t(index)];
}

std::vector<std::shared_ptr<ButtonPanel>> ButtonPanel::visiblePanels() { return panelStack(); }

void ButtonPanel::dismissAllWithoutReports()
{
    // The stack is emptied before the loop, so the panels are taken down from a moved copy;
    // clear() leaves the moved-from vector empty for certain.
    auto stack = std::move(panelStack());
    panelStack().clear();
    for (auto& panel : stack) {
        panel->m_visible = false;
        panel->removeFromSuperview();
        if (panel->m_window)
            panel->m_window->setHidden(true);
        panel->m_window.reset();
        panel->m_buttons.clear();
    }
}

void ButtonPanel::present()
{
    if (m_visible)
        return;
    // Held for the whole call, so the panel outlives a report that drops its owner.
    auto self = std::static_pointer_cast<ButtonPanel>(shared_from_this());
    reportWillPresent();
    auto& stack = panelStack();
    if (!stack.empty() && stack.back()->m_window)
        stack.back()->m_window->setHidden(true);
    m_window = std::make_shared<Window>();
    m_window->setWindowLevel(Window::levelAlert);
    auto dimming = std::make_shared<View>(m_window->bounds());
    dimming->setBackgroundColor(QColor(0, 0, 0, 100));
    m_window->addSubview(dimming);
    m_buttons.clear();
    buildPanel(*m_window, m_buttons);
    // The buttons live in m_buttons, so their actions hold the panel weakly; a strong capture
    // would keep it alive from its own buttons.
    std::weak_ptr<ButtonPanel> weak = self;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->addTarget(ControlEventTouchUpInside, [weak, i](Control&) {
            if (auto panel = weak.lock())
                panel->buttonTapped(int(i));
        });
    }
    m_visible = true;
    stack.push_back(self);
    m_window->makeKeyAndVisible();
    reportDidPresent();
}

void ButtonPanel::buttonTapped(int index)
{
    // Dismissal erases the panel from the stack, which may drop its last strong reference while
    // this call still runs.
    auto keepAlive = shared_from_this();
    if (!m_visible)
        return;
    reportClicked(index);
    dismissWithClickedButtonIndex(index, true);
}

void ButtonPanel::dismissWithClickedButtonIndex(int index, bool)
{
    auto self = std::static_pointer_cast<ButtonPanel>(shared_from_this());
    if (!m_visible)
        return;
    reportWillDismiss(index);
    if (!m_visible)
        return; // dismissed from inside the report
    m_visible = false;
    auto& stack = panelStack();
    std::erase(stack, self);
    removeFromSuperview();
    if (m_window)
        m_window->setHidden(true);
    m_window.reset();
    m_buttons.clear();
    // The panel below, hidden when this one was presented, comes back and takes the keyboard.
    if (!stack.empty() && stack.back()->m_window) {
        stack.back()->m_window->setHidden(false);
        stack.back()->m_window->makeKeyWindow();
    }
    reportDidDismiss(index);
}
