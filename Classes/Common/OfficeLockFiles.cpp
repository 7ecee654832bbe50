#include "Classes/Common/OfficeLockFiles.h"

#include "Classes/Common/Constants.h"
#include "Classes/Common/Utils.h"
#include "platform/core/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>
#include <vector>

bool OfficeLockFiles::isLeftoverName(std::string_view name)
{
    constexpr std::string_view prefix = ".~lock.";
    constexpr std::string_view suffix = "#";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    const std::string document(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
    const int type = Utils::getFileTypeForExtension(FileSystem::pathExtension(document));
    return type == FileTypeWord || type == FileTypeExcel || type == FileTypePowerPoint || type == FileTypePDF;
}

void OfficeLockFiles::removeLeftovers(const std::string& root)
{
    std::vector<std::string> folders { root };
    while (!folders.empty()) {
        const std::string folder = std::move(folders.back());
        folders.pop_back();
        // Opened without following a link: a folder swapped for one after its listing leads
        // nowhere.
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        auto entries = FileSystem::listEntries(fd);
        ::close(fd);
        for (const auto& entry : entries.value_or(std::vector<FileSystem::ListedEntry> {})) {
            const std::string path = FileSystem::join(folder, entry.name);
            if (entry.type == FileSystem::ListedEntry::Type::Directory)
                folders.push_back(path);
            else if (isLeftoverName(entry.name))
                FileSystem::removeItem(path);
        }
    }
}
