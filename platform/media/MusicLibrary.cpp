/*
 * Scans the library folder tree for media files by extension and turns each one into an item with
 * a title and an asset URL. The URL carries the file's lowercased extension and a number derived
 * from its path under the root. pathForAssetURL walks the tree again and returns the first file
 * whose extension and number match. The root is an override set in process, else the environment
 * variable, else the home default, and it is looked up again on every call.
 */
#include "platform/media/MusicLibrary.h"

#include "platform/core/Digest.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"

#include <QUrl>
#include <QUrlQuery>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Guards only the override root, which setRootDirectory may change from another thread.
std::mutex g_mutex;
std::string g_root;

// Extensions are compared lowercased, so "Song.MP3" counts as a song. Files with any other
// extension are skipped.
constexpr std::array songExtensions { "mp3", "m4a", "aac", "wav", "aif", "aiff", "caf", "m4b", "flac", "ogg" };
constexpr std::array videoExtensions { "m4v", "mov", "mp4" };

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::optional<MediaItemType> typeOfFile(const std::string& path)
{
    const std::string extension = lowercase(FileSystem::pathExtension(path));
    if (std::find(songExtensions.begin(), songExtensions.end(), extension) != songExtensions.end())
        return MediaItemType::Music;
    if (std::find(videoExtensions.begin(), videoExtensions.end(), extension) != videoExtensions.end())
        return MediaItemType::MusicVideo;
    return std::nullopt;
}

// A stable number for a file of the library: from its place in the folder, so that it stays
// the same while the file does.
std::string identifierForPath(const std::string& path)
{
    // The number is the first 15 hex digits of md5Hex of the path relative to the root, read as an
    // integer. That is 60 bits, so it fits an unsigned long long and is printed in decimal.
    // Renaming or moving the file, or changing the root, changes it; a path outside the root is
    // hashed whole.
    const std::string root = MusicLibrary::rootDirectory();
    std::string relative = path.starts_with(root + "/") ? path.substr(root.size() + 1) : path;
    return std::to_string(std::stoull(md5Hex(relative).substr(0, 15), nullptr, 16));
}

std::string assetURLForPath(const std::string& path)
{
    // For example, "Album/Track.MP3" gives the scheme, then "://item/item.mp3?id=", then its
    // number.
    return std::string(MusicLibrary::assetURLScheme) + "://item/item." + lowercase(FileSystem::pathExtension(path))
        + "?id=" + identifierForPath(path);
}

// Reading tags has no deadline, so only regular files are read: a named pipe would never answer.
bool isRegularFile(const std::string& path)
{
    struct stat status {};
    // lstat does not follow links, so a symbolic link to a regular file is not counted.
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

template<typename Visitor>
void forEachMediaFile(Visitor&& visit)
{
    const std::string root = MusicLibrary::rootDirectory();
    if (!FileSystem::isDirectory(root))
        return;
    FileSystem::walk(root, [&](const FileSystem::WalkEntry& entry) {
        // Returning true keeps the walk going; the visitor returns false to stop it.
        if (entry.isDirectory || entry.isSymbolicLink || !isRegularFile(entry.path))
            return true;
        if (auto type = typeOfFile(entry.path))
            return visit(entry.path, *type);
        return true;
    });
}

}

std::string MusicLibrary::rootDirectory()
{
    {
        std::lock_guard lock(g_mutex);
        // An empty override means none is set.
        if (!g_root.empty())
            return g_root;
    }
    if (auto configured = Paths::environmentPath("QUELVARIN_MUSIC_LIBRARY"); !configured.empty())
        return configured;
    return FileSystem::join(Paths::homeDirectory(), "Media/MusicLibrary");
}

void MusicLibrary::setRootDirectory(const std::string& path)
{
    std::lock_guard lock(g_mutex);
    g_root = path;
}

std::string MusicLibrary::titleOfFile(const std::string& path)
{
    const std::string fileTitle = FileSystem::deletingPathExtension(FileSystem::lastPathComponent(path));
    // A file that is not regular gets its name without being opened.
    if (!isRegularFile(path))
        return fileTitle;
    // The tags are read straight from the file, however long a busy machine takes: a title
    // that fell back to the name under load would name the imported file differently.
    TagLib::FileRef file(path.c_str(), false);
    if (file.isNull() || !file.tag())
        return fileTitle;
    // The tag is taken as UTF-8 and trimmed, so a blank title falls back to the file name.
    const QString title = QString::fromStdString(file.tag()->title().to8Bit(true)).trimmed();
    return title.isEmpty() ? fileTitle : title.toStdString();
}

std::vector<MediaItem> MusicLibrary::items()
{
    std::vector<MediaItem> items;
    forEachMediaFile([&](const std::string& path, MediaItemType type) {
        MediaItem item;
        item.title = titleOfFile(path);
        item.type = type;
        // An unreadable file is still listed, but it gets no asset URL.
        if (::access(path.c_str(), R_OK) == 0)
            item.assetURL = assetURLForPath(path);
        items.push_back(std::move(item));
        return true;
    });
    // The comparison follows the locale, and the stable sort keeps walk order among equal titles.
    std::stable_sort(items.begin(), items.end(), [](const MediaItem& a, const MediaItem& b) {
        return QString::fromStdString(a.title).localeAwareCompare(QString::fromStdString(b.title)) < 0;
    });
    return items;
}

std::string MusicLibrary::pathForAssetURL(const std::string& url)
{
    QUrl parsed(QString::fromStdString(url));
    // Any other scheme returns empty without walking the tree.
    if (parsed.scheme() != assetURLScheme)
        return {};
    const std::string identifier = QUrlQuery(parsed).queryItemValue("id").toStdString();
    // The URL's extension is used as it stands and compared against each file's lowercased
    // extension.
    const std::string extension = FileSystem::pathExtension(parsed.path().toStdString());
    if (identifier.empty())
        return {};
    std::string found;
    forEachMediaFile([&](const std::string& path, MediaItemType) {
        if (lowercase(FileSystem::pathExtension(path)) == extension && identifierForPath(path) == identifier) {
            found = path;
            // Stops the walk at the first match.
            return false;
        }
        return true;
    });
    return found;
}
