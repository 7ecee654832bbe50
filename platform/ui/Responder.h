#pragma once

// A Responder takes touches and key input. What it does not handle goes to its next
// responder: a view's next responder is its view controller when it is the controller's
// view, else its superview; a controller's next responder is its view's superview; the window
// ends the chain. The default touch handlers forward, so a view that does not override them
// lets its ancestors see the touches.
//
// Keyboard input goes to the one first responder of the process (the phone has one key window).

#include "platform/ui/Touch.h"

#include <memory>
#include <string>

class Responder : public std::enable_shared_from_this<Responder> {
public:
    virtual ~Responder();

    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<Responder> currentFirstResponder();

    // Key input, sent to the first responder. Text inputs (fields, text views) answer true to
    // hasTextInput: the keyboard stays up while one of them is first responder.
    virtual bool hasTextInput() const { return false; }
    virtual bool hasText() const { return false; }
    virtual void insertText(const std::string&) { }
    virtual void deleteBackward() { }

protected:
    // Asked just before becoming first responder (a delegate may refuse).
    virtual bool agreesToBecomeFirstResponder() { return true; }
    // Hooks around a change of first responder.
    virtual void didBecomeFirstResponder() { }
    virtual void didResignFirstResponder() { }
};
