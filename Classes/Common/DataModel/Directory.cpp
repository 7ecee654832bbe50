/*
 * Looks up a folder's own children by kind and name, and makes childless folder copies. Each
 * lookup walks the child list once, in order, and keeps only children whose dynamic type matches.
 */
#include "Classes/Common/DataModel/Directory.h"

#include "Classes/Common/DataModel/File.h"

std::vector<std::shared_ptr<Directory>> Directory::getSubdirectories() const
{
    std::vector<std::shared_ptr<Directory>> folders;
    for (const auto& entity : m_subelements) {
        // Files fail the cast and are left out.
        if (auto folder = std::dynamic_pointer_cast<Directory>(entity))
            folders.push_back(std::move(folder));
    }
    return folders;
}

namespace {

template<typename Kind>
std::shared_ptr<Kind> firstChildNamed(const Directory::EntityList& children, const std::string& name)
{
    for (const auto& entity : children) {
        auto child = std::dynamic_pointer_cast<Kind>(entity);
        // With duplicate names the earlier child wins, and a file never shadows a folder of the
        // same name.
        if (child && child->name() == name)
            return child;
    }
    return nullptr;
}

}

std::shared_ptr<Directory> Directory::getSubdirectoryWithName(const std::string& name) const
{
    return firstChildNamed<Directory>(m_subelements, name);
}

std::shared_ptr<File> Directory::getSubfileWithName(const std::string& name) const
{
    return firstChildNamed<File>(m_subelements, name);
}

std::shared_ptr<Directory> Directory::clone() const
{
    auto copy = std::make_shared<Directory>();
    copy->initWithEntity(*this);
    // Children, level and expanded state stay at their defaults.
    copy->m_sortOrder = m_sortOrder;
    copy->m_currentViewMode = m_currentViewMode;
    return copy;
}
