#include "platform/core/AtomicFileWriter.h"

#include "platform/core/FileSystem.h"
#include "platform/core/FolderWalk.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Six random characters make each temporary name unique (mkstemp's pattern).
constexpr std::string_view kUniqueSuffix = "XXXXXX";

std::mutex g_observerMutex;
AtomicFileWriter::WriteObserver g_observer;

std::string folderOf(const std::string& path)
{
    std::string folder = FileSystem::deletingLastPathComponent(path);
    return folder.empty() ? "." : folder;
}

std::string temporaryPattern(const std::string& folder)
{
    // A short fixed name: the target's own name may already use the whole NAME_MAX.
    return FileSystem::join(folder, std::string(AtomicFileWriter::temporaryNamePrefix) + std::string(kUniqueSuffix));
}

// Flushes a folder so a rename inside it survives a crash.
void syncDirectory(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The last step of a no-replace write: false with errno EEXIST when the name is taken.
bool renameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // A file system without RENAME_NOREPLACE: a hard link is just as unable to replace.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

void notifyObserver(const std::string& targetPath, uint64_t written)
{
    AtomicFileWriter::WriteObserver observer;
    {
        std::lock_guard lock(g_observerMutex);
        observer = g_observer;
    }
    if (observer)
        observer(targetPath, written);
}

}

AtomicFileWriter::AtomicFileWriter(std::string targetPath)
    : m_targetPath(std::move(targetPath))
    , m_temporaryPath(temporaryPattern(folderOf(m_targetPath)))
{
    // mkstemp creates the file with mode 0600, whatever the umask.
    m_fd = ::mkostemp(m_temporaryPath.data(), O_CLOEXEC);
    if (m_fd < 0)
        m_temporaryPath.clear();
}

AtomicFileWriter::~AtomicFileWriter()
{
    int error = errno;
    discard();
    // A caller reading errno after the writer is gone sees the failure, not the clean-up.
    errno = error;
}

bool AtomicFileWriter::write(std::span<const uint8_t> bytes)
{
    if (m_fd < 0 || m_failed) {
        errno = m_failed ? EIO : EBADF;
        return false;
    }
    while (!bytes.empty()) {
        auto piece = bytes.first(std::min(bytes.size(), pieceSize));
        for (size_t done = 0; done < piece.size();) {
            ssize_t count = ::write(m_fd, piece.data() + done, piece.size() - done);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                // A write that takes nothing without an error is a full disk by another name.
                if (count == 0)
                    errno = ENOSPC;
                m_failed = true;
                return false;
            }
            done += size_t(count);
        }
        m_written += piece.size();
        bytes = bytes.subspan(piece.size());
        notifyObserver(m_targetPath, m_written);
    }
    return true;
}

bool AtomicFileWriter::write(const char* bytes, size_t size)
{
    return write(std::span(reinterpret_cast<const uint8_t*>(bytes), size));
}

AtomicFileWriter::Result AtomicFileWriter::commit(Placement placement)
{
    if (m_fd < 0 || m_failed) {
        int error = m_failed ? EIO : EBADF;
        discard();
        errno = error;
        return Result::Failed;
    }
    bool flushed = ::fsync(m_fd) == 0;
    int error = errno;
    flushed = ::close(std::exchange(m_fd, -1)) == 0 && flushed;
    if (!flushed) {
        discard();
        errno = error ? error : EIO;
        return Result::Failed;
    }
    const std::string folder = folderOf(m_targetPath);
    bool placed = placement == Placement::Replace ? ::rename(m_temporaryPath.c_str(), m_targetPath.c_str()) == 0
                                                  : renameWithoutReplacing(m_temporaryPath, m_targetPath);
    if (!placed) {
        error = errno;
        discard();
        errno = error;
        return error == EEXIST ? Result::NameTaken : Result::Failed;
    }
    m_temporaryPath.clear();
    syncDirectory(folder);
    return Result::Written;
}

void AtomicFileWriter::discard()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporaryPath.empty())
        ::unlink(std::exchange(m_temporaryPath, std::string()).c_str());
    m_failed = true;
}

bool AtomicFileWriter::isTemporaryName(std::string_view name)
{
    return name.starts_with(temporaryNamePrefix);
}

std::string AtomicFileWriter::makeTemporaryFolder(const std::string& parent)
{
    if (!FileSystem::createDirectory(parent, 0700))
        return {};
    std::string pattern = temporaryPattern(parent);
    // mkdtemp makes the folder with mode 0700.
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

void AtomicFileWriter::removeLeftovers(const std::string& root)
{
    // Leftovers are rare, so a walk that types entries from the listing does almost nothing
    // else.
    walkFolders(root, [](const std::string& folder, const FileSystem::ListedEntry& entry) {
        if (!isTemporaryName(entry.name))
            return true;
        FileSystem::removeItem(FileSystem::join(folder, entry.name));
        return false;
    });
}

void AtomicFileWriter::setWriteObserver(WriteObserver observer)
{
    std::lock_guard lock(g_observerMutex);
    g_observer = std::move(observer);
}
