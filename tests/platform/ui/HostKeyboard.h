#pragma once

// Typing through the window host's own key handling, as a desktop keyboard or an input method
// hands text to the window: one key press whose text is what was typed (an emoji is one press
// carrying its surrogate pair), Backspace and Return as the keys with their control texts.

#include "platform/ui/TestDriver.h"
#include "platform/ui/WindowHost.h"

#include <QCoreApplication>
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

    void press(int key, const QString& text)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&m_host, &event);
        m_driver.runPending();
    }

private:
    TestDriver& m_driver;
    WindowHost m_host { 1.0 };
};
