/*
 * Reads the photo library's root folder into albums on a background thread and delivers them on
 * the main thread. A weak reference keeps an enumeration from holding the library alive, and the
 * reference is checked again before each handler call. Each album's entries are read once, at
 * enumeration time, so files added later do not appear until the next enumeration.
 */
#include "platform/media/AssetsLibrary.h"

#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/media/PhotoLibrary.h"

#include <algorithm>

namespace {

bool isListed(const std::string& folder, const std::string& name)
{
    std::string path = FileSystem::join(folder, name);
    // Leaves out empty names, dot names and symbolic links.
    return !name.empty() && name.front() != '.' && !FileSystem::isSymbolicLink(path);
}

std::vector<AssetsGroup::Entry> readEntries(const std::string& album)
{
    std::vector<AssetsGroup::Entry> entries;
    for (const std::string& name : FileSystem::listDirectory(album)) {
        // Subfolders inside an album are skipped, as are files whose extension gives no known
        // kind.
        if (!isListed(album, name) || FileSystem::isDirectory(FileSystem::join(album, name)))
            continue;
        AssetType type = Asset::typeForExtension(FileSystem::pathExtension(name));
        if (type != AssetType::Unknown)
            entries.push_back({ name, type });
    }
    return entries;
}

}

std::optional<std::vector<std::shared_ptr<AssetsGroup>>> AssetsLibrary::readGroups(const std::string& root)
{
    // Only a root that is not a directory gives nullopt, and the failure handler reports that
    // case.
    if (!FileSystem::isDirectory(root))
        return std::nullopt;
    std::vector<std::shared_ptr<AssetsGroup>> groups;
    for (const std::string& name : FileSystem::listDirectory(root)) {
        std::string path = FileSystem::join(root, name);
        if (!isListed(root, name) || !FileSystem::isDirectory(path))
            continue;
        bool savedPhotos = name == savedPhotosAlbumName;
        auto group = std::make_shared<AssetsGroup>(path, savedPhotos ? AssetsGroup::TypeSavedPhotos : AssetsGroup::TypeAlbum,
            readEntries(path));
        // The saved-photos album goes to the front; the other albums keep the order listDirectory
        // gave.
        groups.insert(savedPhotos ? groups.begin() : groups.end(), group);
    }
    return groups;
}

void AssetsLibrary::enumerateGroupsWithTypes(unsigned types, GroupHandler groupHandler, FailureHandler failureHandler)
{
    std::weak_ptr<AssetsLibrary> weakSelf = weak_from_this();
    std::string root = PhotoLibrary::rootDirectory();
    // The root is read on the calling thread and copied into both tasks, so the failure message
    // names the folder that was actually read.
    dispatchBackground([weakSelf, root, types, groupHandler = std::move(groupHandler), failureHandler = std::move(failureHandler)] {
        auto groups = readGroups(root);
        dispatchAsyncMain([weakSelf, root, types, groups = std::move(groups), groupHandler, failureHandler] {
            if (!weakSelf.lock())
                return;
            if (!groups) {
                if (failureHandler)
                    failureHandler("The photo library at " + root + " cannot be read.");
                return;
            }
            for (const auto& group : *groups) {
                // A handler may let the library go; then the rest of the answer is dropped.
                if (!weakSelf.lock())
                    return;
                // For example, types TypeAlbum (2) skips "Camera Roll", which has TypeSavedPhotos
                // (16), and TypeAll passes both kinds.
                if ((group->type() & types) && groupHandler)
                    groupHandler(group);
            }
            // The end marker comes only when the library still lives and a group handler was
            // given.
            if (weakSelf.lock() && groupHandler)
                groupHandler(nullptr);
        });
    });
}
