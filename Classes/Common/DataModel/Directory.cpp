#include "Classes/Common/DataModel/Directory.h"

#include "Classes/Common/DataModel/File.h"

std::vector<std::shared_ptr<Directory>> Directory::getSubdirectories() const
{
    std::vector<std::shared_ptr<Directory>> folders;
    for (const auto& entity : m_subelements) {
        if (auto folder = std::dynamic_pointer_cast<Directory>(entity))
            folders.push_back(std::move(folder));
    }
    return folders;
}

std::shared_ptr<Directory> Directory::getSubdirectoryWithName(const std::string& name) const
{
    for (const auto& entity : m_subelements) {
        auto folder = std::dynamic_pointer_cast<Directory>(entity);
        if (folder && folder->name() == name)
            return folder;
    }
    return nullptr;
}

std::shared_ptr<File> Directory::getSubfileWithName(const std::string& name) const
{
    for (const auto& entity : m_subelements) {
        auto file = std::dynamic_pointer_cast<File>(entity);
        if (file && file->name() == name)
            return file;
    }
    return nullptr;
}

std::shared_ptr<Directory> Directory::clone() const
{
    auto copy = std::make_shared<Directory>();
    copy->initWithEntity(*this);
    copy->m_sortOrder = m_sortOrder;
    copy->m_currentViewMode = m_currentViewMode;
    return copy;
}
