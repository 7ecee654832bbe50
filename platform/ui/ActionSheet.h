#pragma once

// The action sheet: an optional title and a column of buttons sliding up from the bottom of
// the screen. As on the phone, a sheet made with a destructive button has it at index 0 (drawn
// red), the other buttons follow, and the cancel button comes last (drawn apart at the bottom).
// Buttons added later come after those. Where it is shown from (a view, a toolbar) changes
// nothing on the phone's screen size: it always rises from the bottom edge.

#include "platform/ui/ButtonPanel.h"

#include <optional>

class ActionSheet;
class Toolbar;

enum class ActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet&, int) { }
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet&, int) { }
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, int) { }
    virtual void willPresentActionSheet(ActionSheet&) { }
    virtual void didPresentActionSheet(ActionSheet&) { }
};

class ActionSheet : public ButtonPanel {
public:
    ActionSheet(const std::string& title, std::weak_ptr<ActionSheetDelegate> delegate, const std::optional<std::string>& cancelButtonTitle,
        const std::optional<std::string>& destructiveButtonTitle, const std::vector<std::string>& otherButtonTitles = {});

    const std::string& title() const { return m_title; }
    void setTitle(const std::string& title) { m_title = title; }
    ActionSheetStyle actionSheetStyle() const { return m_style; }
    void setActionSheetStyle(ActionSheetStyle style) { m_style = style; }
    int destructiveButtonIndex() const { return destructiveIndex(); }
    void setDestructiveButtonIndex(int index) { setDestructiveIndex(index); }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { m_delegate = std::move(delegate); }

    void showInView(const std::shared_ptr<View>& view);
    void showFromToolbar(const std::shared_ptr<Toolbar>& toolbar);
    // Front-most sheet on screen, if any.
    static std::shared_ptr<ActionSheet> visibleActionSheet();

protected:
    void buildPanel(Window& window, std::vector<std::shared_ptr<Button>>& buttons) override;
    void reportWillPresent() override;
    void reportDidPresent() override;
    void reportClicked(int index) override;
    void reportWillDismiss(int index) override;
    void reportDidDismiss(int index) override;

private:
    std::string m_title;
    ActionSheetStyle m_style { ActionSheetStyle::Automatic };
    std::weak_ptr<ActionSheetDelegate> m_delegate;
};
