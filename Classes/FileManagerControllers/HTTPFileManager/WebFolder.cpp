#include "WebFolder.h"

#include "FileListing.h"
#include "FileManagerController.h"
#include "WebItemNames.h"

#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/MainThread.h"
#include "Classes/Common/ThumbnailQueue.h"
#include "Classes/Common/Utils.h"
#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>

namespace {

// A folder taken out of the tree may keep its parent reference: each step up must still be
// listed by its parent.
bool isInTree(const std::shared_ptr<Directory>& folder, const std::shared_ptr<Directory>& root)
{
    for (auto step = folder; step; ) {
        if (step == root)
            return true;
        auto parent = step->parentDirectory();
        if (!parent)
            return false;
        const auto& siblings = parent->subelements();
        if (std::find(siblings.begin(), siblings.end(), step) == siblings.end())
            return false;
        step = parent;
    }
    return false;
}

// The current folder, or the root when none is set or it has left the tree. Main thread.
std::shared_ptr<Directory> currentFolder()
{
    auto root = FileManager::getRootDirectory();
    auto current = FileManagerController::getCurrentFileManagerDirectory();
    return current && isInTree(current, root) ? current : root;
}

// The listing shows the fixed folders by their display names; a request names them so. Every
// download asks, so the display names are looked up once per loading of the string table.
std::string vaultName(const std::string& shownName)
{
    static const std::pair<const char*, const char*> displayed[] = {
        { "PicturesFolder", cstrPicturesDirectoryName },
        { "VideosFolder", cstrVideoDirectoryName },
        { "AudioFolder", cstrAudioDirectoryName },
        { "TextFolder", cstrTextDirectoryName },
        { "MiscFolder", cstrMiscDirectoryName },
    };
    constexpr size_t count = std::size(displayed);
    struct DisplayNames {
        std::optional<uint64_t> generation;
        std::array<std::string, count> names;
    };
    thread_local DisplayNames shown;
    uint64_t generation = LocalizedStrings::generation();
    if (shown.generation != generation) {
        // Taken before the look-ups: a table they load or one reloaded meanwhile moves the
        // generation on, and the names are looked up again next time.
        shown.generation = generation;
        for (size_t i = 0; i < count; ++i)
            shown.names[i] = localizedString(displayed[i].first);
    }
    for (size_t i = 0; i < count; ++i) {
        if (shownName == shown.names[i])
            return displayed[i].second;
    }
    return shownName;
}

std::shared_ptr<BaseEntity> childNamed(const std::shared_ptr<Directory>& folder, const std::string& name)
{
    for (const auto& child : folder->subelements()) {
        if (child->name() == name)
            return child;
    }
    return nullptr;
}

std::shared_ptr<Directory> fixedFolderForType(int type)
{
    if (auto folder = FileManager::getDefaultDirectoryForFileType(type))
        return folder;
    return FileManager::createDefaultDirectoryForFileType(type);
}

}

std::string WebFolder::listing()
{
    return onMainThread([] {
        auto folder = currentFolder();
        std::optional<std::string> label;
        if (folder != FileManager::getRootDirectory())
            label = Utils::localizeName(folder->name());
        std::vector<FileListingItem> items;
        for (const auto& child : folder->subelements()) {
            bool isFolder = std::dynamic_pointer_cast<Directory>(child) != nullptr;
            items.push_back({ isFolder ? Utils::localizeName(child->name()) : child->name(), isFolder });
        }
        return FileListing::text(label, items);
    });
}

WebFolder::ShowResult WebFolder::show(const std::string& decodedName)
{
    return onMainThread([&]() -> ShowResult {
        auto folder = currentFolder();
        auto name = vaultName(decodedName);
        if (name == FileListing::goUpName) {
            if (folder != FileManager::getRootDirectory()) {
                FileManagerController::setCurrentFileManagerDirectory(folder->parentDirectory());
                return { ShowResult::Kind::OpenedFolder, {}, {} };
            }
        }
        auto item = childNamed(folder, name);
        if (auto subfolder = std::dynamic_pointer_cast<Directory>(item)) {
            FileManagerController::setCurrentFileManagerDirectory(subfolder);
            return { ShowResult::Kind::OpenedFolder, {}, {} };
        }
        if (item)
            return { ShowResult::Kind::File, item->path(), item->name() };
        return {};
    });
}

int WebFolder::openFile(const std::string& path)
{
    struct HeldRoot {
        std::weak_ptr<Directory> tree;
        std::string path;
        int handle { -1 };
    };
    // Kept until the process ends: one descriptor, reopened when the tree is loaded anew.
    static HeldRoot held;
    auto root = FileManager::getRootDirectory();
    if (root && held.tree.lock() != root) {
        if (held.handle >= 0)
            ::close(held.handle);
        held = { root, root->path(), ::open(root->path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC) };
    }
    if (held.handle >= 0 && path.size() > held.path.size() + 1 && path.starts_with(held.path) && path[held.path.size()] == '/') {
        int fd = ::openat(held.handle, path.c_str() + held.path.size() + 1, O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
            return fd;
    }
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

std::optional<std::string> WebFolder::deleteItem(const std::string& decodedName)
{
    return onMainThread([&]() -> std::optional<std::string> {
        auto item = childNamed(currentFolder(), decodedName);
        if (!item || !FileManager::deleteEntity(item))
            return std::nullopt;
        return item->name();
    });
}

WebFolder::UploadResult WebFolder::storeUpload(const std::string& sentName, const std::string& temporaryPath)
{
    auto refuse = [&](std::string why, bool refusedName = false) {
        if (!temporaryPath.empty())
            FileSystem::removeItem(temporaryPath);
        return UploadResult { std::nullopt, std::move(why), refusedName };
    };
    auto name = WebItemNames::storedUploadName(sentName);
    // The store's own files (folder preferences, durations, thumbnail folders) never come in
    // from outside.
    if (!name || !FileManager::isValidEntityName(*name))
        return refuse("refused file name", true);

    return onMainThread([&]() -> UploadResult {
        int type = Utils::getFileTypeForExtension(FileSystem::pathExtension(*name));
        auto target = currentFolder();
        if (FileManager::isDirectoryStatic(target))
            target = fixedFolderForType(type);
        auto file = std::make_shared<File>();
        file->setType(type);
        file->setName(*name);
        file->setPath(temporaryPath);
        if (target && !FileManager::checkEntity(file, target))
            target = fixedFolderForType(type);
        if (!target)
            return refuse("no folder for this kind of file", true);
        if (!FileManager::moveEntity(file, target))
            return refuse("the file could not be moved into the vault");
        FileManagerController::setCurrentFileManagerDirectory(target);
        FileManager::saveDirectoryPreferecesForDirectory(target);
        // A broken or slow video must not hold the screen and every connection meanwhile.
        ThumbnailQueue::enqueue(file);
        return { file->name(), {} };
    });
}
