/*
 * SetUp must run before any store call: it points Paths at a temporary home, fixes the device
 * identifier and calls remove on FileManager and TouchSequenceHelper, so the next getRootDirectory
 * builds a new tree; TearDown removes them again so no state outlives the temporary directory. The
 * helpers build paths the way the store lays them out, and fileIn puts files on disk and into the
 * tree directly, without going through the store.
 */
#pragma once

// A vault in a temporary home for each test: Paths point at it, the device identifier is
// fixed and the store forgets any tree of an earlier test.

#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/FileManager.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "Classes/Common/Utils.h"
#include "platform/core/DeviceIdentifier.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

class VaultTest : public ::testing::Test {
protected:
    // Used both as the identifier override and by tests that build device-specific file names.
    static constexpr const char* deviceId = "0123456789abcdef0123456789abcdef01234567";

    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        Paths::setHomeDirectory(home());
        DeviceIdentifier::setOverride(deviceId);
        FileManager::remove();
        TouchSequenceHelper::remove();
    }

    void TearDown() override
    {
        FileManager::remove();
        TouchSequenceHelper::remove();
    }

    std::string home() const { return m_home.path().toStdString(); }
    static std::string vault() { return FileManager::rootDirectoryPath(); }
    static std::string inVault(const std::string& relative) { return FileSystem::join(vault(), relative); }
    static std::string preferencesIn(const std::string& folder)
    {
        return FileSystem::join(folder, FileManager::directoryPreferencesFileName());
    }
    static std::string thumbnailIn(const std::string& folder, const std::string& name)
    {
        return FileSystem::join(FileSystem::join(folder, FileManager::thumbnailsFolderName()), name);
    }

    static void writeFile(const std::string& path, const std::string& content = "x")
    {
        // The parent folder is created first, so a thumbnail can be written before its thumbnails
        // folder exists; a failed ASSERT here leaves only this helper, not the test.
        FileSystem::createDirectory(FileSystem::deletingLastPathComponent(path));
        ASSERT_TRUE(FileSystem::writeAtomically(path, content)) << path;
    }

    static std::vector<std::string> namesOf(const std::shared_ptr<Directory>& directory)
    {
        std::vector<std::string> names;
        for (const auto& child : directory->subelements())
            names.push_back(child->name());
        return names;
    }

    static bool lists(const std::shared_ptr<Directory>& directory, const std::string& name)
    {
        auto names = namesOf(directory);
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // A user folder at the top level of a freshly started vault.
    static std::shared_ptr<Directory> userFolder(const std::string& name)
    {
        // Gives null when the store refuses the name, such as a second folder of the same name.
        return FileManager::createSubdirectoryForDirectory(FileManager::getRootDirectory(), name);
    }

    static std::shared_ptr<File> fileIn(const std::shared_ptr<Directory>& directory, const std::string& name,
        const std::string& content = "x")
    {
        // Writes the file first, then appends an entity to the end of the folder's children; its
        // type comes from the extension, so a name like notes gets the type for no extension.
        writeFile(FileSystem::join(directory->path(), name), content);
        auto file = std::make_shared<File>();
        file->setName(name);
        file->setPath(FileSystem::join(directory->path(), name));
        file->setParentDirectory(directory);
        file->setType(Utils::getFileTypeForExtension(FileSystem::pathExtension(name)));
        directory->subelements().push_back(file);
        return file;
    }

private:
    QTemporaryDir m_home;
};
