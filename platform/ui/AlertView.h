#pragma once

// The alert: a title, a message and buttons in a box in the middle of the screen. As on the
// phone, the cancel button (given at creation) is button 0 and the other buttons follow. Two buttons sit side by side, cancel on the left; more are stacked with
// cancel at the bottom.
//
// An alert made with actions runs the action of the pressed button once the alert is off the
// screen; an alert made with a delegate reports to it. The delegate is not owned.

#include "platform/ui/ButtonPanel.h"

#include <functional>
#include <optional>

class AlertView;
class Label;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, int) { }
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, int) { }
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, int) { }
    virtual void willPresentAlertView(AlertView&) { }
    virtual void didPresentAlertView(AlertView&) { }
};

// A button of an alert with completion actions.
struct AlertAction {
    std::string title;
    std::function<void()> action;
};

class AlertView : public ButtonPanel {
public:
    static constexpr double boxWidth = 284;

    AlertView(const std::string& title, const std::string& message, std::weak_ptr<AlertViewDelegate> delegate,
        const std::optional<std::string>& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles = {});
    AlertView(const std::string& title, const std::string& message, const std::optional<AlertAction>& cancelAction,
        const std::vector<AlertAction>& otherActions = {});

    const std::string& title() const { return m_title; }
    void setTitle(const std::string& title) { m_title = title; }
    const std::string& message() const { return m_message; }
    void setMessage(const std::string& message) { m_message = message; }
    std::shared_ptr<AlertViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { m_delegate = std::move(delegate); }

    void show();
    // Front-most alert on screen, if any.
    static std::shared_ptr<AlertView> visibleAlert();

protected:
    void buildPanel(Window& window, std::vector<std::shared_ptr<Button>>& buttons) override;
    void reportWillPresent() override;
    void reportDidPresent() override;
    void reportClicked(int index) override;
    void reportWillDismiss(int index) override;
    void reportDidDismiss(int index) override;

private:
    std::string m_title;
    std::string m_message;
    std::weak_ptr<AlertViewDelegate> m_delegate;
    std::vector<std::function<void()>> m_actions;
};
