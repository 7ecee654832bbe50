#pragma once

// A fresh vault whose root is the web file manager's current folder, for the tests of the web
// file manager's steps and requests.

#include "FileManagerControllers/HTTPFileManager/FileManagerController.h"
#include "tests/Classes/Common/VaultTestFixture.h"

class WebFileManagerTest : public VaultTest {
protected:
    void SetUp() override
    {
        VaultTest::SetUp();
        root = FileManager::getRootDirectory();
        ASSERT_TRUE(root);
        FileManagerController::setCurrentFileManagerDirectory(root);
    }

    void TearDown() override
    {
        FileManagerController::setCurrentFileManagerDirectory(nullptr);
        VaultTest::TearDown();
    }

    static std::shared_ptr<Directory> current() { return FileManagerController::getCurrentFileManagerDirectory(); }
    static std::shared_ptr<Directory> pictures() { return FileManager::getDefaultDirectoryForFileType(FileTypePicture); }

    std::shared_ptr<Directory> root;
};
