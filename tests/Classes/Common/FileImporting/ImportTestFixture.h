#pragma once

// A vault and a screen for importer tests: the vault in the test's own home, an application
// delegate whose window carries the loading overlay, a presenting screen for the pickers, and
// a recorder of importDidFinished.

#include "Classes/Common/FileImporting/FileImportHelperDelegate.h"
#include "Classes/CustomUI/LoadingView.h"

#include "tests/Classes/Common/VaultTestFixture.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <memory>

class ImportRecorder : public FileImportHelperDelegate {
public:
    void importDidFinished() override
    {
        ++finished;
        onMain = onMain && isMainThread();
    }
    int finished { 0 };
    bool onMain { true };
};

class WindowDelegate : public ApplicationDelegate {
public:
    explicit WindowDelegate(std::shared_ptr<Window> window) : m_window(std::move(window)) { }
    std::shared_ptr<Window> window() const override { return m_window; }

private:
    std::shared_ptr<Window> m_window;
};

class ImportTest : public VaultTest {
protected:
    void SetUp() override
    {
        VaultTest::SetUp();
        m_driver = std::make_unique<TestDriver>();
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        Application::shared().setDelegate(std::make_shared<WindowDelegate>(window));
        presenter = std::make_shared<ViewController>();
        window->setRootViewController(presenter);
        driver().runPending();
    }

    void TearDown() override
    {
        window->setRootViewController(nullptr);
        presenter.reset();
        window.reset();
        m_driver.reset();
        VaultTest::TearDown();
    }

    TestDriver& driver() { return *m_driver; }

    // Runs the loop until the import has reported, then lets the picker's dismissal finish.
    // The limit only stops a hung import; photos of 100 megapixels take their time on a busy
    // machine.
    void waitForImport(int reports = 1, double limitSeconds = 30)
    {
        EXPECT_TRUE(RunLoop::runUntil([&] { return recorder->finished >= reports; }, limitSeconds));
        driver().advance(1.0);
    }

    std::shared_ptr<LoadingView> overlay() const
    {
        for (const auto& subview : window->subviews()) {
            if (auto loading = std::dynamic_pointer_cast<LoadingView>(subview))
                return loading;
        }
        return nullptr;
    }

    static bool hasThumbnail(const std::shared_ptr<Directory>& directory, const std::string& name)
    {
        return FileSystem::exists(thumbnailIn(directory->path(), name));
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> presenter;
    std::shared_ptr<ImportRecorder> recorder { std::make_shared<ImportRecorder>() };

private:
    std::unique_ptr<TestDriver> m_driver;
};
