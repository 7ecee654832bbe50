/*
 * Builds the keyboard as a window of its own and posts the will and did show and hide
 * notifications around each change. A single shared state holds the window while shown, so having
 * a window is what being visible means. The same state holds a pending-hide flag that lets
 * hideSoon defer its hide to a later run-loop turn. show and hide both clear the flag, so a show
 * cancels a waiting hide, and repeated hideSoon calls queue one task.
 */
#include "platform/ui/Keyboard.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

constexpr double keyboardLevel = 1500; // above the status bar, below alerts
const char* const letterRows[] = { "qwertyuiop", "asdfghjkl", "zxcvbnm" };
constexpr double keyGap = 6;
constexpr double keyHeight = 42;

struct KeyboardState {
    std::shared_ptr<Window> window;
    bool hidePending { false };
};

KeyboardState& state()
{
    static KeyboardState keyboard;
    return keyboard;
}

// The frame goes out as four numbers in x, y, width, height order. It comes from frame(), not the
// window, so it is the same before and after the window exists.
Value notificationInfo()
{
    QRectF f = Keyboard::frame();
    return Value::Dictionary { { Keyboard::frameEndKey, Value::Array { f.x(), f.y(), f.width(), f.height() } },
        { Keyboard::animationDurationKey, Keyboard::animationDuration } };
}

std::shared_ptr<Button> makeKey(const QRectF& frame, const std::string& title, std::function<void()> press)
{
    auto key = std::make_shared<Button>(frame);
    key->setTitle(title, ControlStateNormal);
    key->setTitleColor(Qt::black, ControlStateNormal);
    key->titleLabel()->setFont(Font::systemFont(20));
    key->setBackgroundColor(Qt::white);
    key->setCornerRadius(5);
    key->addTarget(ControlEventTouchUpInside, [press = std::move(press)](Control&) { press(); });
    return key;
}

std::shared_ptr<Window> buildWindow()
{
    auto window = std::make_shared<Window>(Keyboard::frame());
    window->setWindowLevel(keyboardLevel);
    window->setBackgroundColor(QColor(172, 179, 190));
    double y = keyGap;
    // Ten keys and eleven gaps fill the width, so a centred row of ten sits one gap from each
    // edge. Rows start at y 6, 54 and 102 and the bottom row at 150, ending at 192 inside the
    // 216-point panel.
    double width = (Screen::width - keyGap * 11) / 10;
    for (int row = 0; row < 3; ++row) {
        std::string letters = letterRows[row];
        double rowWidth = double(letters.size()) * width + double(letters.size() - 1) * keyGap;
        double x = (Screen::width - rowWidth) / 2;
        for (char letter : letters) {
            std::string text(1, letter);
            window->addSubview(makeKey(QRectF(x, y, width, keyHeight), text, [text] { Application::shared().sendText(text); }));
            x += width + keyGap;
        }
        // The seven letters stay centred, and delete, one and a half keys wide, sits one gap from
        // the right edge.
        if (row == 2)
            window->addSubview(makeKey(QRectF(Screen::width - keyGap - 1.5 * width, y, 1.5 * width, keyHeight), "⌫",
                [] { Application::shared().sendDeleteBackward(); }));
        y += keyHeight + keyGap;
    }
    // Space starts after two key columns and spans five keys with their four gaps; return is two
    // and a half keys wide at the right edge.
    window->addSubview(makeKey(QRectF(keyGap + 2 * (width + keyGap), y, 5 * width + 4 * keyGap, keyHeight), "space",
        [] { Application::shared().sendText(" "); }));
    window->addSubview(makeKey(QRectF(Screen::width - keyGap - 2.5 * width, y, 2.5 * width, keyHeight), "return",
        [] { Application::shared().sendText("\n"); }));
    return window;
}

bool textInputIsFirstResponder()
{
    auto responder = Responder::currentFirstResponder();
    return responder && responder->hasTextInput();
}

}

QRectF Keyboard::frame() { return { 0, Screen::bounds().height() - height, Screen::width, height }; }

bool Keyboard::isVisible() { return state().window != nullptr; }

std::shared_ptr<Window> Keyboard::window() { return state().window; }

void Keyboard::show()
{
    state().hidePending = false;
    if (isVisible())
        return;
    auto& center = NotificationCenter::defaultCenter();
    center.post(willShowNotification, nullptr, notificationInfo());
    auto window = buildWindow();
    state().window = window;
    // Showing the window makes it key, so the previous key window is taken back and typing keeps
    // reaching it.
    auto key = Window::keyWindow();
    window->makeKeyAndVisible();
    if (key)
        key->makeKeyWindow(); // the keyboard never takes the keys itself
    center.post(didShowNotification, nullptr, notificationInfo());
}

void Keyboard::hideSoon()
{
    if (!isVisible() || state().hidePending)
        return;
    state().hidePending = true;
    // Does nothing when show or hide has cleared the flag meanwhile, and keeps the keyboard when a
    // text input is first responder by then.
    dispatchAsyncMain([] {
        if (!state().hidePending)
            return;
        state().hidePending = false;
        if (!textInputIsFirstResponder())
            hide();
    });
}

void Keyboard::hide()
{
    state().hidePending = false;
    if (!isVisible())
        return;
    auto& center = NotificationCenter::defaultCenter();
    center.post(willHideNotification, nullptr, notificationInfo());
    // The state is emptied before didHide is posted, so observers see isVisible false.
    auto window = std::move(state().window);
    state().window.reset();
    window->setHidden(true);
    center.post(didHideNotification, nullptr, notificationInfo());
}
