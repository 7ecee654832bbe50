#pragma once

// The on-screen keyboard stand-in: a 216-point panel at the bottom of the screen, shown while
// a text field or text view is first responder. Its keys send text to the first responder
// like the desktop keyboard does. Showing and hiding post the phone's keyboard notifications
// with the keyboard's frame (an array x, y, width, height in screen points) and the animation
// duration in their user info.

#include <QRectF>
#include <memory>

class Window;

class Keyboard {
public:
    static constexpr double height = 216;
    static constexpr double animationDuration = 0.25;
    static constexpr const char* willShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* didShowNotification = "UIKeyboardDidShowNotification";
    static constexpr const char* willHideNotification = "UIKeyboardWillHideNotification";
    static constexpr const char* didHideNotification = "UIKeyboardDidHideNotification";
    static constexpr const char* frameEndKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* animationDurationKey = "UIKeyboardAnimationDurationUserInfoKey";

    // Where the keyboard is when shown, in screen points.
    static QRectF frame();
    static bool isVisible();
    static void show();
    // Hides it once the current turn of the run loop is over, unless a text input has become
    // first responder by then (moving from one field to the next keeps it up).
    static void hideSoon();
    static void hide();
    // The keyboard's window while shown (its keys can be tapped).
    static std::shared_ptr<Window> window();
};
