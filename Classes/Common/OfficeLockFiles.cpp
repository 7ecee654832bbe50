/*
 * Recognises office-suite lock-file names and deletes such files below a folder: removeLeftovers
 * walks the tree and tests each non-folder entry with isLeftoverName.
 */
#include "Classes/Common/OfficeLockFiles.h"

#include "Classes/Common/Constants.h"
#include "Classes/Common/Utils.h"
#include "platform/core/FileSystem.h"
#include "platform/core/FolderWalk.h"

bool OfficeLockFiles::isLeftoverName(std::string_view name)
{
    constexpr std::string_view prefix = ".~lock.";
    constexpr std::string_view suffix = "#";
    // Needs at least one character between prefix and suffix, so ".~lock.#" (8 characters, exactly
    // 7 + 1) is refused.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    const std::string document(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
    // For ".~lock.report.docx#" the inner name is "report.docx", typed by its extension.
    const int type = Utils::getFileTypeForExtension(FileSystem::pathExtension(document));
    return type == FileTypeWord || type == FileTypeExcel || type == FileTypePowerPoint || type == FileTypePDF;
}

void OfficeLockFiles::removeLeftovers(const std::string& root)
{
    walkFolders(root, [](const std::string& folder, const FileSystem::ListedEntry& entry) {
        if (entry.type == FileSystem::ListedEntry::Type::Directory)
            return true;
        if (isLeftoverName(entry.name))
            FileSystem::removeItem(FileSystem::join(folder, entry.name));
        return false;
    });
}
