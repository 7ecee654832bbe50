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

// The folder a step acts on: the named one (nullptr when it is gone), else the process-wide
// current one. Main thread.
std::shared_ptr<Directory> folderFor(const WebFolder::NamedFolder& named)
{
    return named ? WebFolder::resolve(*named) : currentFolder();
}

// A page moves to another folder: the process-wide current folder follows only a request that
// named none, so a page on a named folder never moves another window's.
void follow(const WebFolder::NamedFolder& named, const std::shared_ptr<Directory>& folder)
{
    if (!named)
        FileManagerController::setCurrentFileManagerDirectory(folder);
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

std::shared_ptr<Directory> WebFolder::resolve(const WebFolderPath& path)
{
    if (!path.namesAFolder())
        return nullptr;
    auto folder = FileManager::getRootDirectory();
    for (const auto& step : path.steps()) {
        if (!folder)
            return nullptr;
        folder = folder->getSubdirectoryWithName(step);
    }
    return folder;
}

WebFolderPath WebFolder::pathOf(const std::shared_ptr<Directory>& folder)
{
    auto root = FileManager::getRootDirectory();
    std::vector<std::string> steps;
    for (auto step = folder; step && step != root; step = step->parentDirectory())
        steps.push_back(step->name());
    std::reverse(steps.begin(), steps.end());
    return WebFolderPath(std::move(steps));
}

WebFolder::Listing WebFolder::listing(const NamedFolder& named)
{
    return onMainThread([&]() -> Listing {
        auto folder = folderFor(named);
        if (!folder)
            return {};
        std::optional<std::string> label;
        if (folder != FileManager::getRootDirectory())
            label = Utils::localizeName(folder->name());
        std::vector<FileListingItem> items;
        for (const auto& child : folder->subelements()) {
            bool isFolder = std::dynamic_pointer_cast<Directory>(child) != nullptr;
            items.push_back({ isFolder ? Utils::localizeName(child->name()) : child->name(), isFolder });
        }
        return { FileListing::text(label, items), pathOf(folder).encoded() };
    });
}

WebFolder::ShowResult WebFolder::show(const std::string& decodedName, const NamedFolder& named)
{
    return onMainThread([&]() -> ShowResult {
        auto folder = folderFor(named);
        if (!folder)
            return { ShowResult::Kind::FolderGone, {}, {}, {} };
        auto opened = [&](const std::shared_ptr<Directory>& next) -> ShowResult {
            follow(named, next);
            return { ShowResult::Kind::OpenedFolder, {}, {}, pathOf(next).encoded() };
        };
        auto name = vaultName(decodedName);
        if (name == FileListing::goUpName && folder != FileManager::getRootDirectory())
            return opened(folder->parentDirectory());
        auto item = childNamed(folder, name);
        if (auto subfolder = std::dynamic_pointer_cast<Directory>(item))
            return opened(subfolder);
        if (item)
            return { ShowResult::Kind::File, item->path(), item->name(), {} };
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

WebFolder::DeleteResult WebFolder::deleteItem(const std::string& decodedName, const NamedFolder& named)
{
    return onMainThread([&]() -> DeleteResult {
        auto folder = folderFor(named);
        if (!folder)
            return { std::nullopt, true, {} };
        auto item = childNamed(folder, decodedName);
        if (!item || !FileManager::deleteEntity(item))
            return { std::nullopt, false, pathOf(folder).encoded() };
        return { item->name(), false, pathOf(folder).encoded() };
    });
}

WebFolder::UploadResult WebFolder::storeUpload(const std::string& sentName, const std::string& temporaryPath,
    const NamedFolder& named)
{
    auto refuse = [&](std::string why, bool refusedName = false, bool folderGone = false) {
        if (!temporaryPath.empty())
            FileSystem::removeItem(temporaryPath);
        return UploadResult { std::nullopt, std::move(why), refusedName, folderGone, {} };
    };
    auto name = WebItemNames::storedUploadName(sentName);
    // The store's own files (folder preferences, durations, thumbnail folders) never come in
    // from outside.
    if (!name || !FileManager::isValidEntityName(*name))
        return refuse("refused file name", true);

    return onMainThread([&]() -> UploadResult {
        int type = Utils::getFileTypeForExtension(FileSystem::pathExtension(*name));
        auto target = folderFor(named);
        if (!target)
            return refuse("its folder is no longer in the vault", false, true);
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
        follow(named, target);
        FileManager::saveDirectoryPreferecesForDirectory(target);
        // A broken or slow video must not hold the screen and every connection meanwhile.
        ThumbnailQueue::enqueue(file);
        return { file->name(), {}, false, false, pathOf(target).encoded() };
    });
}
