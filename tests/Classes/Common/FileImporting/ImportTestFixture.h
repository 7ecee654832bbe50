#pragma once

// A vault and a screen for importer tests: the vault in the test's own home, an application
// delegate whose window carries the loading overlay, a presenting screen for the pickers, and
// a recorder of importDidFinished.

#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/FileImporting/FileImportHelperDelegate.h"
#include "Classes/Common/FileManager.h"
#include "Classes/CustomUI/LoadingView.h"

#include "tests/platform/ui/UiTestFixture.h"

#include "platform/core/DeviceIdentifier.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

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

class ImportTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        DeviceIdentifier::setOverride("0123456789abcdef0123456789abcdef01234567");
        FileManager::remove();
        Application::shared().setDelegate(std::make_shared<WindowDelegate>(window));
        presenter = std::make_shared<ViewController>();
        window->setRootViewController(presenter);
        driver().runPending();
    }

    void TearDown() override
    {
        window->setRootViewController(nullptr);
        presenter.reset();
        FileManager::remove();
        UiTest::TearDown();
    }

    // Runs the loop until the import has reported, then lets the picker's dismissal finish.
    void waitForImport(int reports = 1)
    {
        EXPECT_TRUE(RunLoop::runUntil([&] { return recorder->finished >= reports; }, 30));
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

    static std::vector<std::string> namesOf(const std::shared_ptr<Directory>& directory)
    {
        std::vector<std::string> names;
        for (const auto& child : directory->subelements())
            names.push_back(child->name());
        return names;
    }

    // A file written into the folder and listed, as the vault loads it.
    static void addFile(const std::shared_ptr<Directory>& directory, const std::string& name)
    {
        std::string path = FileSystem::join(directory->path(), name);
        ASSERT_TRUE(FileSystem::writeAtomically(path, std::string("x")));
        auto file = std::make_shared<File>();
        file->setName(name);
        file->setPath(path);
        file->setParentDirectory(directory);
        directory->subelements().push_back(file);
    }

    static bool hasThumbnail(const std::shared_ptr<Directory>& directory, const std::string& name)
    {
        return FileSystem::exists(FileSystem::join(FileSystem::join(directory->path(), FileManager::thumbnailsFolderName()), name));
    }

    std::shared_ptr<ViewController> presenter;
    std::shared_ptr<ImportRecorder> recorder { std::make_shared<ImportRecorder>() };
};
