#pragma once

// Typing through the window host's own key handling, as a desktop keyboard or an input method
// hands text to the window: one key press whose text is what was typed (an emoji is one press
// carrying its surrogate pair), Backspace and Return as the keys with their control texts, a
// paste as the paste chord with the text on the clipboard.

#include "platform/ui/TestDriver.h"
#include "platform/ui/WindowHost.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

class HostKeyboard {
public:
    explicit HostKeyboard(TestDriver& driver)
        : m_driver(driver)
    {
    }

    void type(const QString& text) { press(Qt::Key_unknown, text); }
    void type(const char* utf8) { type(QString::fromUtf8(utf8)); }
    void backspace() { press(Qt::Key_Backspace, QStringLiteral("\b")); }
    void pressReturn() { press(Qt::Key_Return, QStringLiteral("\r")); }

    // The paste chord, with `text` on the clipboard.
    void paste(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        press(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
    }
    void paste(const char* utf8) { paste(QString::fromUtf8(utf8)); }

    void press(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(&m_host, &event);
        m_driver.runPending();
    }

private:
    TestDriver& m_driver;
    WindowHost m_host { 1.0 };
};
