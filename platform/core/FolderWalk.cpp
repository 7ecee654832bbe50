/*
 * Walks a folder tree with a stack of paths instead of recursion. Each folder is opened without
 * following a link, listed in one pass through FileSystem::listEntries, and closed before any of
 * its entries is visited.
 */
#include "platform/core/FolderWalk.h"

#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

void walkFolders(const std::string& root,
    const std::function<bool(const std::string& folder, const FileSystem::ListedEntry& entry)>& visit)
{
    std::vector<std::string> folders { root };
    while (!folders.empty()) {
        // The stack is last in, first out, so the subfolder pushed most recently is listed next.
        const std::string folder = std::move(folders.back());
        folders.pop_back();
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        auto entries = FileSystem::listEntries(fd);
        ::close(fd);
        if (!entries)
            continue;
        for (const auto& entry : *entries) {
            // Only entries the listing typed as Directory are pushed, and only when the visitor
            // accepts them.
            if (visit(folder, entry) && entry.type == FileSystem::ListedEntry::Type::Directory)
                folders.push_back(FileSystem::join(folder, entry.name));
        }
    }
}
