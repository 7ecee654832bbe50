#pragma once

// What alerts and action sheets share: a list of button titles with a cancel (and, for
// sheets, a destructive) button, shown in a window of its own above the application with the
// screen dimmed behind it. Panels stack: a panel shown while another is up hides that one
// until it goes away. A shown panel keeps itself alive until it is dismissed.
//
// A tap on a button reports the click, then dismisses the panel: will-dismiss, off the
// screen, did-dismiss. dismissWithClickedButtonIndex() from code skips the click report.
// The reports may show another panel or destroy the panel's owner.

#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class Window;

class ButtonPanel : public View {
public:
    ~ButtonPanel() override;

    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return int(m_titles.size()); }
    // The empty string for an index out of range.
    std::string buttonTitleAtIndex(int index) const;
    // -1 when there is none.
    int indexOfButtonWithTitle(const std::string& title) const;
    int cancelButtonIndex() const { return m_cancelButtonIndex; }
    void setCancelButtonIndex(int index) { m_cancelButtonIndex = index; }
    // The first button that is neither cancel nor destructive, or -1.
    int firstOtherButtonIndex() const;

    bool isVisible() const { return m_visible; }
    void dismissWithClickedButtonIndex(int index, bool animated);
    // The button on screen for an index (null while not shown).
    std::shared_ptr<Button> buttonViewAtIndex(int index) const;

    // Every panel on screen, the front one last.
    static std::vector<std::shared_ptr<ButtonPanel>> visiblePanels();
    // Tests: takes every panel off the screen without reports.
    static void dismissAllWithoutReports();

protected:
    ButtonPanel();
    void present();
    int destructiveIndex() const { return m_destructiveButtonIndex; }
    void setDestructiveIndex(int index) { m_destructiveButtonIndex = index; }

    // Builds the panel's look in its window (self included) and makes one button view per title.
    virtual void buildPanel(Window& window, std::vector<std::shared_ptr<Button>>& buttons) = 0;
    virtual void reportWillPresent() { }
    virtual void reportDidPresent() { }
    virtual void reportClicked(int index) = 0;
    virtual void reportWillDismiss(int index) = 0;
    virtual void reportDidDismiss(int index) = 0;

private:
    void buttonTapped(int index);

    std::vector<std::string> m_titles;
    int m_cancelButtonIndex { -1 };
    int m_destructiveButtonIndex { -1 };
    bool m_visible { false };
    std::shared_ptr<Window> m_window;
    std::vector<std::shared_ptr<Button>> m_buttons;
};
