#pragma once

// Vault entities for the browser's control tests: files and folders that are not on disk,
// built directly in a detached folder (their thumbnails fall back to the bundle icons).

#include "Classes/Common/Constants.h"
#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"

#include <memory>
#include <string>

inline std::shared_ptr<File> makeFile(const std::string& name, int type, double duration = 0)
{
    auto file = std::make_shared<File>();
    file->setName(name);
    file->setPath("/nonexistent/" + name);
    file->setType(type);
    file->setDuration(duration);
    return file;
}

inline std::shared_ptr<Directory> makeFolder(const std::string& name, int children = 0)
{
    auto folder = std::make_shared<Directory>();
    folder->setName(name);
    folder->setPath("/nonexistent/" + name);
    for (int i = 0; i < children; ++i) {
        auto child = makeFile(name + "_" + std::to_string(i) + ".txt", FileTypeText);
        child->setParentDirectory(folder);
        folder->subelements().push_back(child);
    }
    return folder;
}
