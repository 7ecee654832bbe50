#include "Classes/Common/OrphanedThumbnails.h"

#include "Classes/Common/Constants.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/Utils.h"

#include "platform/core/AtomicFileWriter.h"
#include "platform/core/FileSystem.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ListedEntry = FileSystem::ListedEntry;

constexpr std::array<unsigned char, 8> pngSignature { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

// A folder opened without following a link, closed when it goes.
class FolderDescriptor {
public:
    explicit FolderDescriptor(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
    }
    FolderDescriptor(int parentFd, const std::string& name)
        : m_fd(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
    }
    ~FolderDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderDescriptor(const FolderDescriptor&) = delete;
    FolderDescriptor& operator=(const FolderDescriptor&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

bool isThumbnailName(const std::string& name)
{
    const int type = Utils::getFileTypeForExtension(FileSystem::pathExtension(name));
    return type == FileTypePicture || type == FileTypeVideo;
}

// Whether anything at all, of any type, has the name in the folder. A look-up that fails
// for another reason than a missing name counts as an entry: nothing is removed on a guess.
bool hasEntry(int folderFd, const std::string& name)
{
    struct stat status;
    return ::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// A regular file (reached without following a link, and without waiting on a FIFO) that
// begins as every thumbnail the store writes does.
bool isPngFile(int folderFd, const std::string& name)
{
    const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    std::array<unsigned char, pngSignature.size()> head {};
    const bool png = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
        && ::read(fd, head.data(), head.size()) == ssize_t(head.size()) && head == pngSignature;
    ::close(fd);
    return png;
}

// Removes the orphaned thumbnails of one open vault folder, given its sorted entries.
int removeOrphansIn(int folderFd, const std::string& folderName, const std::vector<ListedEntry>& entries,
    const std::string& thumbnailsName)
{
    // The folder's listing answers for nearly every thumbnail; only the rest cost a look-up.
    auto listed = [&](const std::string& name) {
        auto at = std::lower_bound(entries.begin(), entries.end(), name,
            [](const ListedEntry& entry, const std::string& wanted) { return entry.name < wanted; });
        return at != entries.end() && at->name == name;
    };
    FolderDescriptor thumbnails(folderFd, thumbnailsName);
    if (thumbnails.fd() < 0)
        return 0;
    auto thumbnailEntries = FileSystem::listEntries(thumbnails.fd());
    if (!thumbnailEntries)
        return 0;
    int removed = 0;
    for (const auto& entry : *thumbnailEntries) {
        // The folder's own cover lies here under the folder's name, whatever that name is.
        if (entry.type != ListedEntry::Type::Regular || entry.name == folderName || !isThumbnailName(entry.name))
            continue;
        if (listed(entry.name) || hasEntry(folderFd, entry.name) || !isPngFile(thumbnails.fd(), entry.name))
            continue;
        if (::unlinkat(thumbnails.fd(), entry.name.c_str(), 0) == 0)
            ++removed;
    }
    return removed;
}

}

int OrphanedThumbnails::removeFromVault(const std::string& vaultRoot)
{
    const std::string thumbnailsName = FileManager::thumbnailsFolderName();
    int removed = 0;
    // Paths of the folders still to visit; one descriptor is open at a time.
    std::vector<std::string> folders { vaultRoot };
    while (!folders.empty()) {
        const std::string folder = std::move(folders.back());
        folders.pop_back();
        FolderDescriptor descriptor(folder);
        if (descriptor.fd() < 0)
            continue;
        auto entries = FileSystem::listEntries(descriptor.fd());
        if (!entries)
            continue;
        std::sort(entries->begin(), entries->end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        bool hasThumbnails = false;
        for (const auto& entry : *entries) {
            if (entry.type != ListedEntry::Type::Directory || AtomicFileWriter::isTemporaryName(entry.name))
                continue;
            if (entry.name == thumbnailsName)
                hasThumbnails = true;
            else
                folders.push_back(FileSystem::join(folder, entry.name));
        }
        if (hasThumbnails)
            removed += removeOrphansIn(descriptor.fd(), FileSystem::lastPathComponent(folder), *entries, thumbnailsName);
    }
    return removed;
}
