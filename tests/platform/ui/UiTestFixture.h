#pragma once

// A screen for each test: its own temporary folder with Paths pointed at it, the manual clock
// and input through TestDriver, and a visible key window filling the screen.

#include "platform/core/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        Paths::setHomeDirectory(m_folder.path().toStdString());
        m_driver = std::make_unique<TestDriver>();
        window = std::make_shared<Window>();
        window->setBackgroundColor(Qt::white);
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        window.reset();
        m_driver.reset();
    }

    TestDriver& driver() { return *m_driver; }
    std::string folder() const { return m_folder.path().toStdString(); }

    std::shared_ptr<Window> window;

private:
    QTemporaryDir m_folder;
    std::unique_ptr<TestDriver> m_driver;
};
