#include "Classes/Common/FileManager.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"

#include "Classes/Common/Constants.h"
#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/MainThread.h"
#include "Classes/Common/Utils.h"
#include "platform/core/DeviceIdentifier.h"
#include "platform/core/AtomicFileWriter.h"
#include "platform/core/FileSystem.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/KeyedArchive.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "Classes/Common/ThumbnailQueue.h"
#include "platform/media/ImageDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int thumbnailLength = 100;
constexpr const char* durationSuffix = ".duration_property";
constexpr const char* strayThumbnailsFolderName = "_thumbs";
constexpr const char* strayTextFileName = ".text.txt";

// Main thread only.
std::shared_ptr<Directory> g_rootDirectory;
std::shared_ptr<Directory> g_documentsDirectory;


constexpr std::array fixedDirectoryNames { cstrPicturesDirectoryName, cstrVideoDirectoryName,
    cstrAudioDirectoryName, cstrTextDirectoryName, cstrPDFDirectoryName, cstrMSWordDirectoryName,
    cstrMSExcelDirectoryName, cstrMSPowerPointDirectoryName, cstrMiscDirectoryName };

// The fixed folders made on demand, in the order they are kept at the end of a folder.
constexpr std::array onDemandDirectoryNames { cstrPDFDirectoryName, cstrMSWordDirectoryName,
    cstrMSExcelDirectoryName, cstrMSPowerPointDirectoryName, cstrMiscDirectoryName };

bool isFixedDirectoryName(const std::string& name)
{
    return std::find(fixedDirectoryNames.begin(), fixedDirectoryNames.end(), name) != fixedDirectoryNames.end();
}

// 1 to 5 for the on-demand folders in their order, 0 for anything else.
int getSpecIndex(const std::shared_ptr<BaseEntity>& entity)
{
    auto found = std::find(onDemandDirectoryNames.begin(), onDemandDirectoryNames.end(), entity->name());
    return found == onDemandDirectoryNames.end() ? 0 : int(found - onDemandDirectoryNames.begin()) + 1;
}

bool compareSpecialFolders(const std::shared_ptr<BaseEntity>& a, const std::shared_ptr<BaseEntity>& b)
{
    return getSpecIndex(a) < getSpecIndex(b);
}

int fileTypeOfName(const std::string& name)
{
    return Utils::getFileTypeForExtension(FileSystem::pathExtension(name));
}

bool isVideo(const std::shared_ptr<BaseEntity>& entity)
{
    auto file = std::dynamic_pointer_cast<File>(entity);
    return file && file->type() == FileTypeVideo;
}

std::string durationPathFor(const std::string& folder, const std::string& videoName)
{
    return FileSystem::join(folder, videoName + durationSuffix);
}

std::string folderOfFile(const std::shared_ptr<BaseEntity>& entity)
{
    if (auto parent = entity->parentDirectory())
        return parent->path();
    return FileSystem::deletingLastPathComponent(entity->path());
}

bool existsWithoutFollowing(const std::string& path)
{
    return FileSystem::exists(path) || FileSystem::isSymbolicLink(path);
}

// Derived files (thumbnails, covers, duration files) are often absent; removing one that is
// not there is a plain "no", not a failure worth a log line.
bool removeIfPresent(const std::string& path)
{
    return !path.empty() && existsWithoutFollowing(path) && FileSystem::removeItem(path);
}

void removeFromParent(const std::shared_ptr<BaseEntity>& entity)
{
    auto parent = entity->parentDirectory();
    if (!parent)
        return;
    auto& list = parent->subelements();
    list.erase(std::remove(list.begin(), list.end(), entity), list.end());
}

// After a folder was removed only in part: what left the disk leaves the tree too, so no
// entry is listed that cannot be opened. A folder whose list changed gets its preferences
// rewritten when it is still there.
void dropEntriesGoneFromDisk(const std::shared_ptr<Directory>& folder)
{
    bool changed = false;
    for (const auto& child : std::vector(folder->subelements())) {
        if (!existsWithoutFollowing(child->path())) {
            removeFromParent(child);
            changed = true;
        } else if (auto subfolder = std::dynamic_pointer_cast<Directory>(child)) {
            dropEntriesGoneFromDisk(subfolder);
        }
    }
    if (changed && FileSystem::isDirectory(folder->path()))
        FileManager::saveDirectoryPreferecesForDirectory(folder);
}

// A derived file (thumbnail, duration file) moves with its entity. One left at the
// destination by an entity that no longer exists is stale and gives way.
void moveDerivedFile(const std::string& from, const std::string& to)
{
    if (from == to || !FileSystem::exists(from))
        return;
    removeIfPresent(to);
    FileManager::moveItemFromPath(from, to);
}

// The settings store belongs to the main thread; background writers ask it there. The switch
// is read from the loaded settings: a write before the first load would otherwise go out
// unprotected whatever the user chose.
FileSystem::Protection currentProtection()
{
    return onMainThread([] { return TouchSequenceHelper::isEncryptedForWriting(); }) ? FileSystem::Protection::Complete
                                                                                     : FileSystem::Protection::None;
}

// False when the picture gives no thumbnail.
bool makePictureThumbnail(const std::string& picturePath, const std::string& thumbnailPath,
    FileSystem::Protection protection)
{
    QImage thumbnail = Utils::generateThumbnailForImageFile(picturePath, thumbnailLength, true);
    if (thumbnail.isNull())
        return false;
    auto png = ImageDecoder::pngData(thumbnail);
    // An encoder that produced nothing must not replace a good thumbnail with an empty file.
    if (png.empty())
        return false;
    FileSystem::writeAtomically(thumbnailPath, png, protection);
    return true;
}

// The store's archives hold numbers at the top level, except a folder's manual order; those
// read without building a value tree.
std::optional<Value::Dictionary> decodeArchive(std::span<const uint8_t> bytes)
{
    if (auto numbers = KeyedUnarchiver::decodeNumbers(bytes))
        return numbers;
    return KeyedUnarchiver::decode(bytes);
}

// A keyed archive the caller knows to be there (a corrupt one reads as none).
std::optional<Value::Dictionary> decodeArchiveAt(const std::string& path)
{
    auto bytes = FileSystem::readFile(path);
    if (!bytes || bytes->empty())
        return std::nullopt;
    return decodeArchive(*bytes);
}

std::optional<Value::Dictionary> readArchive(const std::string& path)
{
    if (!FileSystem::exists(path))
        return std::nullopt;
    return decodeArchiveAt(path);
}

int integerIn(const Value::Dictionary& archive, const std::string& key)
{
    auto found = archive.find(key);
    if (found == archive.end())
        return 0;
    if (auto real = found->second.asReal())
        return int(std::clamp(*real, double(INT32_MIN), double(INT32_MAX)));
    return 0;
}

// Rebuilds a folder's list in a saved manual order. Names the folder no longer holds are
// skipped and children the order does not name keep their loaded order after the named ones,
// so one renamed file outside the program does not throw away the user's order. Children are
// found by name through a map: a folder of thousands of photos loads in linear time.
void applyManualOrder(Directory& directory, const Value::Array& savedOrder)
{
    auto& children = directory.subelements();
    // The unplaced children of each name, last first, so the first of a name is taken first.
    std::unordered_map<std::string_view, std::vector<size_t>> unplacedByName;
    unplacedByName.reserve(children.size());
    for (size_t i = children.size(); i-- > 0;)
        unplacedByName[children[i]->name()].push_back(i);
    std::vector<std::shared_ptr<BaseEntity>> ordered;
    ordered.reserve(children.size());
    std::vector<bool> placed(children.size(), false);
    // An order that no longer fits the folder is not logged: it is read at the unlock, and
    // the log must not tell an opened vault from a wrong code.
    for (const auto& entry : savedOrder) {
        const std::string* name = entry.asString();
        auto found = name ? unplacedByName.find(*name) : unplacedByName.end();
        if (found == unplacedByName.end() || found->second.empty())
            continue;
        size_t index = found->second.back();
        found->second.pop_back();
        placed[index] = true;
        ordered.push_back(children[index]);
    }
    for (size_t i = 0; i < children.size(); ++i) {
        if (!placed[i])
            ordered.push_back(children[i]);
    }
    children = std::move(ordered);
}

void applyPreferences(Directory& directory, const Value::Dictionary& archive)
{
    directory.setCurrentViewMode(integerIn(archive, "ViewMode"));
    directory.setSortOrder(integerIn(archive, "SortOrder"));
    if (directory.sortOrder() != SortOrderManual)
        return;
    auto order = archive.find("FilesManualSort");
    if (order != archive.end() && order->second.asArray())
        applyManualOrder(directory, *order->second.asArray());
}

bool applyDuration(File& file, const Value::Dictionary& archive)
{
    if (!archive.contains("Duration"))
        return false;
    file.setDuration(integerIn(archive, "Duration"));
    return true;
}

using ListedEntry = FileSystem::ListedEntry;

// The store's own archives (folder preferences, durations) are a few hundred bytes; they are
// read into this much stack in one read. A larger one (a long manual order) is read whole.
constexpr size_t smallArchiveSize = 4096;

// A keyed archive of an open folder (a corrupt or unreadable one reads as none).
std::optional<Value::Dictionary> decodeArchiveIn(int folderFd, const std::string& name)
{
    std::array<uint8_t, smallArchiveSize> buffer;
    Value::Data spill;
    auto bytes = FileSystem::readFileAt(folderFd, name, buffer, spill);
    if (!bytes || bytes->empty())
        return std::nullopt;
    return decodeArchive(*bytes);
}

// A folder of the vault, open for reading what lies in it relative to it: a path lookup for
// each archive and listing would cost more than the reading. Links are never followed below
// the folder a load starts from.
class OpenFolder {
public:
    OpenFolder(const std::string& path, bool followLink)
        : m_fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)))
    {
    }
    OpenFolder(int parentFd, const std::string& name)
        : m_fd(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
    }
    ~OpenFolder() { close(); }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    int fd() const { return m_fd; }
    void close()
    {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }

    // The entries sorted by name, or nullopt when the folder cannot be listed (not logged:
    // the load runs at the unlock, and nothing in the log may tell that it ran).
    std::optional<std::vector<ListedEntry>> sortedEntries() const
    {
        auto entries = m_fd >= 0 ? FileSystem::listEntries(m_fd) : std::nullopt;
        if (!entries)
            return std::nullopt;
        std::sort(entries->begin(), entries->end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        return entries;
    }

private:
    int m_fd;
};

const ListedEntry* findListed(const std::vector<ListedEntry>& entries, const std::string& name)
{
    auto found = std::lower_bound(entries.begin(), entries.end(), name,
        [](const ListedEntry& entry, const std::string& wanted) { return entry.name < wanted; });
    return found != entries.end() && found->name == name ? &*found : nullptr;
}

// A derived file the store reads must be a regular file: a FIFO under its name would block
// the load for good, and a link could read from outside the vault.
bool isListedFile(const std::vector<ListedEntry>& entries, const std::string& name)
{
    const ListedEntry* entry = findListed(entries, name);
    return entry && entry->type == ListedEntry::Type::Regular;
}

void loadEntries(const std::shared_ptr<Directory>& directory, bool loadSubdirectories, bool followLink)
{
    const std::string& path = directory->path();
    OpenFolder folder(path, followLink);
    auto entries = folder.sortedEntries();
    if (!entries)
        return;
    const std::string preferencesName = FileManager::directoryPreferencesFileName();
    const std::string thumbnailsName = FileManager::thumbnailsFolderName();
    // Sorted names of the thumbnails there are, listed when the first picture asks.
    std::optional<std::vector<ListedEntry>> thumbnails;
    auto hasThumbnail = [&](const std::string& name) {
        if (!thumbnails) {
            const ListedEntry* listed = findListed(*entries, thumbnailsName);
            if (listed && listed->type == ListedEntry::Type::Directory)
                thumbnails = OpenFolder(folder.fd(), thumbnailsName).sortedEntries();
            if (!thumbnails)
                thumbnails.emplace();
        }
        return findListed(*thumbnails, name) != nullptr;
    };
    std::vector<std::shared_ptr<Directory>> subfolders;
    std::vector<std::shared_ptr<BaseEntity>> doomed;
    auto& children = directory->subelements();
    children.reserve(entries->size());
    for (const auto& entry : *entries) {
        // A write in progress, or one a crash cut short, is never a file of the vault.
        if (entry.name == thumbnailsName || entry.name == preferencesName || entry.name == cstrHiddenFileName
            || entry.name == cstrHideAsFileName || AtomicFileWriter::isTemporaryName(entry.name))
            continue;
        std::string childPath = FileSystem::join(path, entry.name);
        if (entry.type == ListedEntry::Type::Directory) {
            auto child = std::make_shared<Directory>();
            child->setPath(std::move(childPath));
            child->setParentDirectory(directory);
            child->setName(entry.name);
            children.push_back(child);
            // A stray thumbnail folder is deleted below; nothing inside it is worth loading.
            if (entry.name == strayThumbnailsFolderName)
                doomed.push_back(child);
            else if (loadSubdirectories)
                subfolders.push_back(std::move(child));
            continue;
        }
        // A link could lead out of the vault and a device or pipe could block every reader:
        // the vault holds regular files and folders only. Skipped without a log line, which
        // would stand in the log at every unlock and only then.
        if (entry.type != ListedEntry::Type::Regular)
            continue;
        auto file = std::make_shared<File>();
        file->setParentDirectory(directory);
        file->setName(entry.name);
        file->setType(fileTypeOfName(entry.name));
        if (file->type() == FileTypeVideo) {
            const std::string durationName = entry.name + durationSuffix;
            std::optional<Value::Dictionary> duration;
            if (isListedFile(*entries, durationName))
                duration = decodeArchiveIn(folder.fd(), durationName);
            file->setPath(std::move(childPath));
            // Reading a video can take seconds: the load goes on and the result comes later.
            if (!duration || !applyDuration(*file, *duration))
                ThumbnailQueue::enqueue(file);
        } else {
            file->setPath(std::move(childPath));
            // So can decoding a large photo, and a vault copied from another device brings
            // hundreds without a thumbnail for this one: they come later too, and the browser
            // shows each as it lands.
            if (file->type() == FileTypePicture && !hasThumbnail(entry.name))
                ThumbnailQueue::enqueue(file);
        }
        if (file->type() == FileTypeDuration)
            continue;
        children.push_back(file);
        if (entry.name == strayTextFileName)
            doomed.push_back(file);
    }
    std::optional<Value::Dictionary> preferences;
    if (isListedFile(*entries, preferencesName))
        preferences = decodeArchiveIn(folder.fd(), preferencesName);
    // One descriptor at a time, however deep the vault goes.
    folder.close();
    for (const auto& subfolder : subfolders)
        loadEntries(subfolder, true, false);
    for (const auto& entity : doomed)
        FileManager::deleteEntity(entity);
    if (preferences)
        applyPreferences(*directory, *preferences);
}

std::shared_ptr<Directory> loadFolder(const std::string& path, bool loadSubdirectories)
{
    auto directory = std::make_shared<Directory>();
    directory->setName(FileSystem::lastPathComponent(path));
    directory->setPath(path);
    loadEntries(directory, loadSubdirectories, true);
    return directory;
}

void collectEntities(const std::shared_ptr<Directory>& directory, std::vector<std::shared_ptr<BaseEntity>>& into)
{
    for (const auto& child : directory->subelements()) {
        if (auto folder = std::dynamic_pointer_cast<Directory>(child))
            collectEntities(folder, into);
        into.push_back(child);
    }
}

void collectTypes(const std::shared_ptr<Directory>& directory, std::set<int>& into)
{
    for (const auto& child : directory->subelements()) {
        if (auto folder = std::dynamic_pointer_cast<Directory>(child))
            collectTypes(folder, into);
        else
            into.insert(fileTypeOfName(child->name()));
    }
}

}

// MARK: Locations

std::string FileManager::rootDirectoryPath()
{
    return FileSystem::join(Paths::libraryDirectory(), cstrRootDirectoryName);
}

std::string FileManager::getMyNotesPath()
{
    return FileSystem::join(Paths::libraryDirectory(), "MyNotes");
}

std::string FileManager::touchSequencesFilePath()
{
    return FileSystem::join(Paths::libraryDirectory(), "TouchSequences");
}

std::string FileManager::directoryPreferencesFileName()
{
    return "FolderPreferences" + DeviceIdentifier::uniqueIdentifier() + ".dirpref";
}

std::string FileManager::thumbnailsFolderName()
{
    return "_thumbs" + DeviceIdentifier::uniqueIdentifier();
}

bool FileManager::isValidEntityName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos
        || name.find('\0') != std::string::npos)
        return false;
    if (name == directoryPreferencesFileName() || name == thumbnailsFolderName() || name == strayThumbnailsFolderName
        || name == strayTextFileName || name == cstrHiddenFileName || name == cstrHideAsFileName
        || AtomicFileWriter::isTemporaryName(name))
        return false;
    int type = fileTypeOfName(name);
    return type != FileTypeFolderPreferences && type != FileTypeDuration;
}

// MARK: The tree

std::shared_ptr<Directory> FileManager::getRootDirectory()
{
    return onMainThread([]() -> std::shared_ptr<Directory> {
        if (g_rootDirectory)
            return g_rootDirectory;
        auto root = getDirectoryWithContentForPath(rootDirectoryPath(), true);
        if (!root) {
            root = createDirectoryForPath(rootDirectoryPath());
            if (!root)
                return nullptr;
            root->setSortOrder(SortOrderManual);
        }
        g_rootDirectory = root;
        root->setCanMove(false);
        root->setCanDelete(false);
        root->setName(cstrRootDirectoryName);

        for (const char* name : { cstrPicturesDirectoryName, cstrVideoDirectoryName }) {
            auto folder = getSubdirectoryForDirectory(root, name);
            if (!folder) {
                folder = createSubdirectoryForDirectory(root, name);
                if (folder) {
                    folder->setCurrentViewMode(ViewModeSmallThumbs);
                    saveDirectoryPreferecesForDirectory(folder);
                }
            }
            initStaticDirectory(folder);
        }
        for (const char* name : { cstrAudioDirectoryName, cstrTextDirectoryName }) {
            auto folder = getSubdirectoryForDirectory(root, name);
            if (!folder)
                folder = createSubdirectoryForDirectory(root, name);
            initStaticDirectory(folder);
        }
        for (const char* name : onDemandDirectoryNames)
            initStaticDirectory(getSubdirectoryForDirectory(root, name));
        saveDirectoryPreferecesForDirectory(root);
        return root;
    });
}

bool FileManager::isDirectoryStatic(const std::shared_ptr<Directory>& directory)
{
    if (!directory)
        return false;
    return onMainThread([&] { return directory == g_rootDirectory || isFixedDirectoryName(directory->name()); });
}

void FileManager::initStaticDirectory(const std::shared_ptr<Directory>& directory)
{
    if (!directory)
        return;
    onMainThread([&] {
        directory->setCanDelete(false);
        directory->setCanRename(false);
    });
}

std::shared_ptr<Directory> FileManager::getDirectoryWithContentForPath(const std::string& path, bool loadSubdirectories)
{
    if (path.empty() || !existsWithoutFollowing(path))
        return nullptr;
    return onMainThread([&] { return loadFolder(path, loadSubdirectories); });
}

std::shared_ptr<Directory> FileManager::getSubdirectoryForDirectory(const std::shared_ptr<Directory>& directory,
    const std::string& withName)
{
    if (!directory || withName.empty())
        return nullptr;
    return onMainThread([&] { return directory->getSubdirectoryWithName(withName); });
}

std::shared_ptr<Directory> FileManager::createDirectoryForPath(const std::string& path)
{
    if (path.empty())
        return nullptr;
    if (!FileSystem::isDirectory(path) && !FileSystem::createDirectory(path))
        return nullptr;
    auto directory = std::make_shared<Directory>();
    directory->setPath(path);
    return directory;
}

std::shared_ptr<Directory> FileManager::getDocumentsDirectory()
{
    return onMainThread([] {
        if (!g_documentsDirectory)
            g_documentsDirectory = getDirectoryWithContentForPath(Paths::documentsDirectory(), false);
        return g_documentsDirectory;
    });
}

void FileManager::remove()
{
    onMainThread([] {
        g_rootDirectory.reset();
        g_documentsDirectory.reset();
    });
}

// MARK: Folder preferences

void FileManager::saveDirectoryPreferecesForDirectory(const std::shared_ptr<Directory>& directory)
{
    if (!directory)
        return;
    std::string folder;
    KeyedArchiver archiver;
    onMainThread([&] {
        folder = directory->path();
        archiver.encode("ViewMode", directory->currentViewMode());
        archiver.encode("SortOrder", directory->sortOrder());
        if (directory->sortOrder() == SortOrderManual && !directory->subelements().empty()) {
            Value::Array names;
            for (const auto& child : directory->subelements())
                names.emplace_back(child->name());
            archiver.encode("FilesManualSort", std::move(names));
        }
    });
    writeEncodedData(archiver.finish(), FileSystem::join(folder, directoryPreferencesFileName()));
}

void FileManager::loadDirectoryPreferencesForDirectory(const std::shared_ptr<Directory>& directory)
{
    if (!directory)
        return;
    onMainThread([&] {
        if (auto archive = readArchive(FileSystem::join(directory->path(), directoryPreferencesFileName())))
            applyPreferences(*directory, *archive);
    });
}

// MARK: Thumbnails

std::string FileManager::pathForThumbnailForEntity(const std::shared_ptr<BaseEntity>& entity, bool createIfNeeded)
{
    if (!entity)
        return {};
    std::string folder, name;
    onMainThread([&] {
        bool isFolder = std::dynamic_pointer_cast<Directory>(entity) != nullptr;
        folder = FileSystem::join(isFolder ? entity->path() : folderOfFile(entity), thumbnailsFolderName());
        name = entity->name();
    });
    if (name.empty())
        return {};
    if (createIfNeeded && !existsWithoutFollowing(folder))
        createDirectoryForPath(folder);
    return FileSystem::join(folder, name);
}

bool FileManager::haveThubnailDirectory(const std::shared_ptr<BaseEntity>& entity)
{
    std::string path = pathForThumbnailForEntity(entity, false);
    return !path.empty() && FileSystem::exists(path);
}

void FileManager::createThumbnailsForFile(const std::shared_ptr<File>& file)
{
    if (!file)
        return;
    int type = onMainThread([&] { return file->type(); });
    if (type != FileTypePicture && type != FileTypeVideo)
        return;
    std::string thumbnailPath = pathForThumbnailForEntity(file, true);
    if (type == FileTypeVideo) {
        Utils::generateThumbnailForVideoFile(file, thumbnailLength, true);
        saveDurationPropertyForVideo(file);
        return;
    }
    if (!makePictureThumbnail(onMainThread([&] { return file->path(); }), thumbnailPath, currentProtection()))
        logLine("Can't create a thumbnail for a picture");
}

bool FileManager::createThumbnailsForDirectory(const std::shared_ptr<Directory>& directory,
    const std::shared_ptr<File>& fromFile)
{
    if (!directory || !fromFile)
        return false;
    int type = onMainThread([&] { return fromFile->type(); });
    if (type != FileTypePicture && type != FileTypeVideo)
        return false;
    std::string coverPath = pathForThumbnailForEntity(directory, true);
    std::string filePath = pathForThumbnailForEntity(fromFile, true);
    if (coverPath.empty() || filePath.empty() || !FileSystem::exists(filePath))
        return false;
    removeIfPresent(coverPath);
    return copyItemFromPath(filePath, coverPath);
}

bool FileManager::deleteThumbnailsForDirectory(const std::shared_ptr<Directory>& directory)
{
    if (!directory)
        return false;
    std::string coverPath = pathForThumbnailForEntity(directory, false);
    return removeIfPresent(coverPath);
}

bool FileManager::deleteThumbnailsForEntity(const std::shared_ptr<BaseEntity>& entity)
{
    return removeIfPresent(pathForThumbnailForEntity(entity, false));
}

Image FileManager::thumbnailForItem(const std::shared_ptr<BaseEntity>& item)
{
    if (auto directory = std::dynamic_pointer_cast<Directory>(item))
        return thumbnailForDirectory(directory);
    if (auto file = std::dynamic_pointer_cast<File>(item))
        return thumbnailForFile(file);
    return {};
}

Image FileManager::thumbnailForFile(const std::shared_ptr<File>& file)
{
    if (!file)
        return {};
    const char* icon = "file-icon.png";
    switch (onMainThread([&] { return file->type(); })) {
    case FileTypePicture:
    case FileTypeVideo: {
        Image image = Image::fromFile(pathForThumbnailForEntity(file, false));
        if (!image.isNull())
            return image;
        break;
    }
    case FileTypeAudio:
        icon = "audio_icon_48x48.png";
        break;
    case FileTypeText:
        icon = "txt_icon.png";
        break;
    case FileTypeWord:
        icon = "word_icon.png";
        break;
    case FileTypeExcel:
        icon = "excel_icon.png";
        break;
    case FileTypePowerPoint:
        icon = "powerpoint_icon.png";
        break;
    case FileTypePDF:
        icon = "pdf_icon.png";
        break;
    default:
        break;
    }
    return Image::named(icon);
}

Image FileManager::thumbnailForDirectory(const std::shared_ptr<Directory>& directory)
{
    if (!directory)
        return {};
    static constexpr std::array<std::pair<int, const char*>, 8> folderIcons { {
        { FileTypePicture, "HP-Pictures-Folder-icon.png" },
        { FileTypeVideo, "HP-Video-Folder-icon.png" },
        { FileTypeText, "HP-Documents-Folder-icon.png" },
        { FileTypeAudio, "HP-Music-Folder-icon.png" },
        { FileTypeWord, "word_folder_128x128.png" },
        { FileTypeExcel, "excel_folder.png" },
        { FileTypePowerPoint, "powerpoint-icon.png" },
        { FileTypePDF, "adobe-icon.png" },
    } };
    for (const auto& [type, icon] : folderIcons) {
        if (getDefaultDirectoryForFileType(type) == directory)
            return Image::named(icon);
    }
    Image cover = Image::fromFile(pathForThumbnailForEntity(directory, false));
    return cover.isNull() ? Image::named("HP-Documents-Folder-icon.png") : cover;
}

// MARK: Duration files

bool FileManager::loadDurationPropertyForVideo(const std::shared_ptr<File>& file)
{
    if (!file)
        return false;
    return onMainThread([&] {
        auto archive = readArchive(durationPathFor(folderOfFile(file), file->name()));
        return archive && applyDuration(*file, *archive);
    });
}

void FileManager::saveDurationPropertyForVideo(const std::shared_ptr<File>& file)
{
    if (!file)
        return;
    std::string path;
    KeyedArchiver archiver;
    onMainThread([&] {
        path = durationPathFor(folderOfFile(file), file->name());
        archiver.encode("Duration", static_cast<int64_t>(std::clamp(file->duration(), 0.0, double(INT32_MAX))));
    });
    writeEncodedData(archiver.finish(), path);
}

bool FileManager::deleteDurationPropertyForFile(const std::shared_ptr<File>& file)
{
    if (!file)
        return false;
    return removeIfPresent(onMainThread([&] { return durationPathFor(folderOfFile(file), file->name()); }));
}

// MARK: The protected write

bool FileManager::writeData(const Value::Data& data, const std::string& toPath)
{
    if (toPath.empty())
        return false;
    return FileSystem::writeAtomically(toPath, data, currentProtection());
}

bool FileManager::writeEncodedData(const Value::Data& encoded, const std::string& toPath)
{
    if (encoded.empty()) {
        logLine("Nothing to write: the encoding failed");
        return false;
    }
    return writeData(encoded, toPath);
}

namespace {

// folder/name for a file the store writes, or "" for a name that could leave the folder.
std::string pathInFolder(const std::shared_ptr<Directory>& folder, const std::string& name)
{
    if (!folder || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos
        || name.find('\0') != std::string::npos)
        return {};
    return FileSystem::join(onMainThread([&] { return folder->path(); }), name);
}

std::shared_ptr<File> unlistedFile(const std::string& path, const std::shared_ptr<Directory>& folder, const std::string& name)
{
    auto file = std::make_shared<File>();
    file->setName(name);
    file->setPath(path);
    file->setParentDirectory(folder);
    return file;
}

}

std::shared_ptr<File> FileManager::writeData(const Value::Data& data, const std::shared_ptr<Directory>& toDirectory,
    const std::string& withFileName)
{
    std::string path = pathInFolder(toDirectory, withFileName);
    if (path.empty() || !writeData(data, path))
        return nullptr;
    return unlistedFile(path, toDirectory, withFileName);
}

std::shared_ptr<File> FileManager::writeNewData(const Value::Data& data, const std::shared_ptr<Directory>& toDirectory,
    const std::string& withFileName, bool& nameTaken)
{
    nameTaken = false;
    std::string path = pathInFolder(toDirectory, withFileName);
    if (path.empty())
        return nullptr;
    switch (FileSystem::writeNewFile(path, data, currentProtection())) {
    case FileSystem::NewFileResult::Written:
        return unlistedFile(path, toDirectory, withFileName);
    case FileSystem::NewFileResult::NameTaken:
        nameTaken = true;
        return nullptr;
    case FileSystem::NewFileResult::Failed:
        return nullptr;
    }
    return nullptr;
}

// MARK: Operations

std::shared_ptr<Directory> FileManager::createSubdirectoryForDirectory(const std::shared_ptr<Directory>& directory,
    const std::string& withName)
{
    if (!directory || !isValidEntityName(withName))
        return nullptr;
    return onMainThread([&]() -> std::shared_ptr<Directory> {
        // A second entity for one folder would break the tree; the name must be free here.
        if (Utils::isExistFileWithName(withName, directory))
            return nullptr;
        auto folder = createDirectoryForPath(FileSystem::join(directory->path(), withName));
        if (!folder)
            return nullptr;
        folder->setParentDirectory(directory);
        folder->setName(withName);
        auto& list = directory->subelements();
        if (isDirectoryStatic(folder)) {
            initStaticDirectory(folder);
            if (isTargetDir(folder)) {
                std::vector<std::shared_ptr<BaseEntity>> onDemand { folder };
                std::copy_if(list.begin(), list.end(), std::back_inserter(onDemand), isTargetDir);
                list.erase(std::remove_if(list.begin(), list.end(), isTargetDir), list.end());
                std::stable_sort(onDemand.begin(), onDemand.end(), compareSpecialFolders);
                list.insert(list.end(), onDemand.begin(), onDemand.end());
            } else {
                list.push_back(folder);
            }
        } else if (directory == g_rootDirectory) {
            auto trailing = std::count_if(list.begin(), list.end(), isTargetDir);
            list.insert(list.end() - trailing, folder);
        } else {
            list.push_back(folder);
        }
        return folder;
    });
}

std::shared_ptr<File> FileManager::createEmptyFileWithType(int type, const std::shared_ptr<Directory>& inDirectory,
    const std::string& withName)
{
    if (!inDirectory)
        return nullptr;
    return onMainThread([&]() -> std::shared_ptr<File> {
        std::string name = withName.empty() ? Utils::generateNameForFileType(type, inDirectory) : withName;
        std::string extension = Utils::getExtensionForFileType(type);
        if (!extension.empty())
            name += "." + extension;
        std::string path = FileSystem::join(inDirectory->path(), name);
        // The empty file must not replace one of the same name.
        if (!isValidEntityName(name) || Utils::isExistFileWithName(name, inDirectory) || existsWithoutFollowing(path))
            return nullptr;
        if (!FileSystem::writeAtomically(path, std::string()))
            return nullptr;
        auto file = std::make_shared<File>();
        file->setType(type);
        file->setName(name);
        file->setPath(path);
        file->setParentDirectory(inDirectory);
        inDirectory->subelements().push_back(file);
        return file;
    });
}

bool FileManager::moveEntity(const std::shared_ptr<BaseEntity>& entity, const std::shared_ptr<Directory>& toDirectory)
{
    if (!entity || !toDirectory)
        return false;
    return onMainThread([&] {
        if (!isValidEntityName(entity->name()))
            return false;
        // A folder can't go into itself or below itself.
        for (auto ancestor = toDirectory; ancestor; ancestor = ancestor->parentDirectory()) {
            if (ancestor == entity)
                return false;
        }
        std::string name = entity->name();
        if (Utils::isExistFileWithName(name, toDirectory)) {
            name = Utils::generateNewNameForFileWithName(FileSystem::deletingPathExtension(name),
                FileSystem::pathExtension(name), toDirectory);
        }
        std::string newPath = FileSystem::join(toDirectory->path(), name);
        if (!moveItemFromPath(entity->path(), newPath))
            return false;

        std::string oldName = entity->name();
        std::string oldThumbnailPath = pathForThumbnailForEntity(entity, false);
        std::string oldDurationPath = durationPathFor(folderOfFile(entity), oldName);
        removeFromParent(entity);
        updatePathForEntity(entity, newPath);
        entity->setParentDirectory(toDirectory);
        if (isVideo(entity))
            moveDerivedFile(oldDurationPath, durationPathFor(toDirectory->path(), name));
        entity->setName(name);
        toDirectory->subelements().push_back(entity);

        std::string newThumbnailPath = pathForThumbnailForEntity(entity, true);
        if (std::dynamic_pointer_cast<Directory>(entity)) {
            // The cover travelled inside the folder, still under the folder's old name.
            moveDerivedFile(FileSystem::join(FileSystem::deletingLastPathComponent(newThumbnailPath), oldName),
                newThumbnailPath);
        } else {
            moveDerivedFile(oldThumbnailPath, newThumbnailPath);
        }
        return true;
    });
}

bool FileManager::renameEntity(const std::shared_ptr<BaseEntity>& entity, const std::string& newName)
{
    if (!entity || newName.empty())
        return false;
    return onMainThread([&] {
        const std::string oldName = entity->name();
        auto file = std::dynamic_pointer_cast<File>(entity);
        // Only a file has an extension: a folder "v1.2" renamed to "v1" is a new name.
        if ((file ? FileSystem::deletingPathExtension(oldName) : oldName) == newName)
            return true;
        std::string extension = FileSystem::pathExtension(oldName);
        std::string newFullName = file && !extension.empty() ? newName + "." + extension : newName;
        if (!isValidEntityName(newFullName))
            return false;
        std::string folder = folderOfFile(entity);
        std::string newPath = FileSystem::join(folder, newFullName);
        if (!moveItemFromPath(entity->path(), newPath))
            return false;

        std::string oldDurationPath = durationPathFor(folder, oldName);
        updatePathForEntity(entity, newPath);
        // After the path update this is the thumbnail under the old name at the new place,
        // which for a folder is its cover inside its own thumbnail folder.
        std::string oldThumbnailPath = pathForThumbnailForEntity(entity, true);
        if (isVideo(entity))
            moveDerivedFile(oldDurationPath, durationPathFor(folder, newFullName));
        entity->setName(newFullName);
        if (file)
            file->setType(fileTypeOfName(newFullName));
        moveDerivedFile(oldThumbnailPath, pathForThumbnailForEntity(entity, true));
        return true;
    });
}

bool FileManager::deleteEntity(const std::shared_ptr<BaseEntity>& entity)
{
    if (!entity)
        return false;
    return onMainThread([&] {
        const std::string path = entity->path();
        if (!entity->canDelete() || path.empty())
            return false;
        Value userInfo;
        userInfo.set("path", path);
        NotificationCenter::defaultCenter().post(entityWillBeDeletedNotification, entity, userInfo);
        // A removal that fails half way leaves the item partly on disk: it stays listed, less
        // what is gone from inside it. One that is no longer on disk is gone already.
        if (existsWithoutFollowing(path) && !FileSystem::removeItem(path)) {
            if (auto folder = std::dynamic_pointer_cast<Directory>(entity))
                dropEntriesGoneFromDisk(folder);
            return false;
        }
        deleteThumbnailsForEntity(entity);
        if (auto file = std::dynamic_pointer_cast<File>(entity); file && file->type() == FileTypeVideo)
            deleteDurationPropertyForFile(file);
        removeFromParent(entity);
        return true;
    });
}

bool FileManager::copyEntity(const std::shared_ptr<BaseEntity>& entity, const std::shared_ptr<Directory>& toDirectory)
{
    if (!entity || !toDirectory)
        return false;
    return onMainThread([&] {
        const std::string name = entity->name();
        if (!isValidEntityName(name))
            return false;
        std::string newPath = FileSystem::join(toDirectory->path(), name);
        if (!copyItemFromPath(entity->path(), newPath))
            return false;
        if (std::dynamic_pointer_cast<Directory>(entity)) {
            auto copy = loadFolder(newPath, true);
            copy->setParentDirectory(toDirectory);
            toDirectory->subelements().push_back(copy);
            return true;
        }
        auto copy = std::static_pointer_cast<File>(entity)->clone();
        copy->setParentDirectory(toDirectory);
        copy->setPath(newPath);
        toDirectory->subelements().push_back(copy);
        createThumbnailsForFile(copy);
        return true;
    });
}

bool FileManager::moveItemFromPath(const std::string& path, const std::string& toPath)
{
    if (path.empty() || toPath.empty())
        return false;
    return FileSystem::moveItem(path, toPath);
}

bool FileManager::copyItemFromPath(const std::string& path, const std::string& toPath)
{
    if (path.empty() || toPath.empty())
        return false;
    return FileSystem::copyItem(path, toPath);
}

void FileManager::updatePathForEntity(const std::shared_ptr<BaseEntity>& entity, const std::string& forNewPath)
{
    if (!entity)
        return;
    onMainThread([&] {
        entity->setPath(forNewPath);
        if (auto folder = std::dynamic_pointer_cast<Directory>(entity)) {
            for (const auto& child : folder->subelements())
                updatePathForEntity(child, FileSystem::join(forNewPath, child->name()));
        }
    });
}

// MARK: Placement

std::shared_ptr<Directory> FileManager::findRootParentForDirectory(const std::shared_ptr<Directory>& directory)
{
    return onMainThread([&]() -> std::shared_ptr<Directory> {
        for (auto current = directory; current;) {
            if (current == g_rootDirectory)
                return current;
            auto parent = current->parentDirectory();
            if (parent && parent == g_rootDirectory)
                return current;
            current = parent;
        }
        return nullptr;
    });
}

bool FileManager::checkEntity(const std::shared_ptr<BaseEntity>& entity, const std::shared_ptr<Directory>& forDirectory)
{
    if (!entity || !forDirectory)
        return false;
    return onMainThread([&] {
        auto top = findRootParentForDirectory(forDirectory);
        if (!top)
            return false;
        if (!isDirectoryStatic(top))
            return true;
        auto folder = std::dynamic_pointer_cast<Directory>(entity);
        if (!folder) {
            auto fixed = getDefaultDirectoryForFileType(fileTypeOfName(entity->name()));
            return fixed && fixed == top;
        }
        auto types = walkOfTreeWithCollectingTypesFromDirectory(folder);
        if (types.size() > 1)
            return false;
        if (types.empty())
            return true;
        return Utils::getDefaultDirectoryNameForFileType(*types.begin()) == top->name();
    });
}

std::shared_ptr<Directory> FileManager::getDefaultDirectoryForFileType(int type)
{
    std::string name = Utils::getDefaultDirectoryNameForFileType(type);
    if (name.empty())
        return nullptr;
    return getSubdirectoryForDirectory(getRootDirectory(), name);
}

std::shared_ptr<Directory> FileManager::createDefaultDirectoryForFileType(int type)
{
    std::string name = Utils::getDefaultDirectoryNameForFileType(type);
    if (name.empty())
        return nullptr;
    return onMainThread([&] {
        auto root = getRootDirectory();
        auto folder = getSubdirectoryForDirectory(root, name);
        return folder ? folder : createSubdirectoryForDirectory(root, name);
    });
}

bool FileManager::isTargetDir(const std::shared_ptr<BaseEntity>& entity)
{
    return entity && onMainThread([&] { return getSpecIndex(entity) != 0; });
}

std::vector<std::shared_ptr<File>> FileManager::filesForType(int type, const std::shared_ptr<Directory>& inDirectory)
{
    std::vector<std::shared_ptr<File>> files;
    if (!inDirectory)
        return files;
    onMainThread([&] {
        for (const auto& child : inDirectory->subelements()) {
            auto file = std::dynamic_pointer_cast<File>(child);
            if (file && file->type() == type)
                files.push_back(file);
        }
    });
    return files;
}

// MARK: Walks

std::vector<std::shared_ptr<BaseEntity>> FileManager::walkOfTreeWithCollectingEntities(
    const std::shared_ptr<Directory>& directory)
{
    std::vector<std::shared_ptr<BaseEntity>> entities;
    if (directory)
        onMainThread([&] { collectEntities(directory, entities); });
    return entities;
}

std::set<int> FileManager::walkOfTreeWithCollectingTypesFromDirectory(const std::shared_ptr<Directory>& directory)
{
    std::set<int> types;
    if (directory)
        onMainThread([&] { collectTypes(directory, types); });
    return types;
}
