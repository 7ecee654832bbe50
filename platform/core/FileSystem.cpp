/*
 * Wraps POSIX calls for reading, writing, moving, copying, removing and listing files. Removal and
 * copying examine entries with lstat and open folders with O_NOFOLLOW, so a symbolic link is
 * handled as a link. Writes go through AtomicFileWriter and are tagged with a protection name in
 * an extended attribute, which copies carry over and protectionOf reads back. Tests arm failNext,
 * and the read and write paths consume an armed failure before touching the disk. The path helpers
 * work purely on strings.
 */
#include "platform/core/FileSystem.h"

#include "platform/core/AtomicFileWriter.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The extended attribute and its two values; protectionOf maps any other value to nullopt.
constexpr const char* kProtectionAttribute = "user.quelvarin.protection";
constexpr const char* kProtectionComplete = "complete";
constexpr const char* kProtectionNone = "none";
// 64 KiB: the read and copy buffer, in readOpenFile on the stack.
constexpr size_t kCopyBufferSize = 1 << 16;

// An armed failure: the errno to report and how many more operations should fail.
struct InjectedFailure {
    int error { 0 };
    int remaining { 0 };
};
std::mutex g_injectionMutex;
// One slot per Operation, indexed by its numeric value; Read and Write are used below.
InjectedFailure g_injected[2];

// The error a test asked this operation to fail with, or 0 to go ahead.
int takeInjectedFailure(FileSystem::Operation operation)
{
    std::lock_guard lock(g_injectionMutex);
    auto& failure = g_injected[size_t(operation)];
    // Each call uses up one failure. failNext(Write, ENOSPC, 2) fails the next two writes, and the
    // third goes ahead.
    if (failure.remaining <= 0)
        return 0;
    --failure.remaining;
    return failure.error;
}

std::string errorText()
{
    // Reads errno as it stands, so it must run before any other call can change it.
    return std::strerror(errno);
}

// Paths stay out of the log: a file's or folder's name is what the user is hiding.
void logFailure(const char* action)
{
    logFormat("%@ failed: %@", action, errorText());
}

// A file descriptor closed when it goes out of scope.
class FileDescriptor {
public:
    // -1 means no descriptor, so the destructor closes nothing.
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    // Closes now and reports whether the close succeeded (a write error can surface here).
    bool close()
    {
        // Clears the member first, so the destructor never closes the same number a second time.
        int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0;
    }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// Reads an open file to its end, or until `limit` bytes have come; nullopt (logged) on a read
// error.
std::optional<std::string> readOpenFile(int fd, size_t limit)
{
    std::string contents;
    struct stat status {};
    // Reserves the reported size, capped at the limit; a size of 0 (as for many special files)
    // reserves nothing and reading still goes on.
    if (::fstat(fd, &status) == 0 && status.st_size > 0)
        contents.reserve(std::min(size_t(status.st_size), limit));
    char buffer[kCopyBufferSize];
    while (contents.size() < limit) {
        // Asks for no more than is left of the limit: with limit 10, at most 10 bytes are read,
        // however large the file.
        ssize_t count = ::read(fd, buffer, std::min(sizeof buffer, limit - contents.size()));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            logFailure("Reading a file");
            return std::nullopt;
        }
        if (count == 0)
            break;
        contents.append(buffer, size_t(count));
    }
    return contents;
}

std::optional<std::string> readAll(const std::string& path)
{
    // Sets errno, so the log and the caller see the error the test chose.
    if (int injected = takeInjectedFailure(FileSystem::Operation::Read)) {
        errno = injected;
        logFailure("Reading a file");
        return std::nullopt;
    }
    // Opens without O_NOFOLLOW, so here a symbolic link to a file is read through, unlike in
    // readRegularFile.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.isValid()) {
        logFailure("Reading a file");
        return std::nullopt;
    }
    return readOpenFile(fd.get(), std::numeric_limits<size_t>::max());
}

std::string stripTrailingSlashes(const std::string& path)
{
    std::string result = path;
    // Keeps a lone slash: "///" becomes "/", and "a/b//" becomes "a/b".
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

bool statNoFollow(const std::string& path, struct stat& status)
{
    // lstat describes a symbolic link itself, not what it points to.
    return ::lstat(path.c_str(), &status) == 0;
}

// Names in an open folder, sorted; takes ownership of fd.
std::optional<std::vector<std::string>> namesIn(int fd)
{
    // On success closedir later closes fd; on failure it is closed here, so the caller gives up
    // the descriptor either way.
    DIR* directory = ::fdopendir(fd);
    if (!directory) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(directory)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(directory);
    // Sorted, so listings and copies go in a repeatable order.
    std::sort(names.begin(), names.end());
    return names;
}

// Removes everything inside the open folder `fd`, never leaving it through a symbolic link.
bool removeContents(int fd, const std::string& path)
{
    // A duplicate, because namesIn closes what it is given and `fd` is still needed for unlinkat.
    int listing = ::dup(fd);
    auto names = listing >= 0 ? namesIn(listing) : std::nullopt;
    if (!names) {
        logFailure("Listing a folder");
        return false;
    }
    for (const std::string& name : *names) {
        std::string child = FileSystem::join(path, name);
        // Unlinking first removes files and links in one call; a folder fails with EISDIR, or
        // EPERM on some systems, and is emptied below.
        if (::unlinkat(fd, name.c_str(), 0) == 0)
            continue;
        if (errno != EISDIR && errno != EPERM) {
            logFailure("Removing an item");
            return false;
        }
        // O_NOFOLLOW makes the open fail if the entry has become a link, instead of descending
        // into its target.
        FileDescriptor childFd(::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!childFd.isValid() || !removeContents(childFd.get(), child)) {
            if (!childFd.isValid())
                logFailure("Removing an item");
            return false;
        }
        // Closed before the folder is removed, so no descriptor is still open on it.
        childFd.reset();
        if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) {
            logFailure("Removing an item");
            return false;
        }
    }
    return true;
}

void copyProtection(int fromFd, int toFd)
{
    char value[32];
    // Copies up to 32 bytes of the attribute; a missing attribute or a failed set leaves the copy
    // untagged without failing it.
    ssize_t length = ::fgetxattr(fromFd, kProtectionAttribute, value, sizeof value);
    if (length > 0)
        ::fsetxattr(toFd, kProtectionAttribute, value, size_t(length), 0);
}

bool copyFile(const std::string& from, const std::string& to, const struct stat& status)
{
    // O_NOFOLLOW: copyTree has already handled links, so a link found here fails the copy.
    FileDescriptor input(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!input.isValid()) {
        logFailure("Copying an item");
        return false;
    }
    // The copy appears under its name only when whole: a copy cut short by a crash is a
    // temporary file, never a shorter file under the real name.
    AtomicFileWriter output(to);
    if (!output.isOpen()) {
        logFailure("Writing a copy");
        return false;
    }
    bool copied = true;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kCopyBufferSize]);
    while (copied) {
        ssize_t count = ::read(input.get(), buffer.get(), kCopyBufferSize);
        if (count < 0 && errno == EINTR)
            continue;
        // A count of 0 is the end of the file and keeps `copied` true; any other error ends the
        // copy as failed.
        if (count <= 0) {
            copied = count == 0;
            break;
        }
        copied = output.write(std::span(buffer.get(), size_t(count)));
    }
    if (copied) {
        copyProtection(input.get(), output.descriptor());
        ::fchmod(output.descriptor(), status.st_mode & 07777);
        struct timespec times[2] = { status.st_atim, status.st_mtim };
        ::futimens(output.descriptor(), times);
        // Flushed before the name is given, and before a move removes the original.
        copied = output.commit(AtomicFileWriter::Placement::NoReplace) == AtomicFileWriter::Result::Written;
    }
    if (!copied)
        logFailure("Writing a copy");
    return copied;
}

bool copyTree(const std::string& from, const std::string& to)
{
    struct stat status {};
    if (!statNoFollow(from, status)) {
        logFailure("Copying an item");
        return false;
    }
    if (S_ISLNK(status.st_mode)) {
        // st_size of a link is the length of its target. The extra byte lets a target that grew
        // since the lstat show up as length >= size.
        std::string target(size_t(status.st_size) + 1, '\0');
        ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
        if (length < 0 || size_t(length) >= target.size() || ::symlink(target.substr(0, size_t(length)).c_str(), to.c_str()) != 0) {
            logFailure("Copying an item");
            return false;
        }
        return true;
    }
    if (S_ISREG(status.st_mode))
        return copyFile(from, to, status);
    if (!S_ISDIR(status.st_mode)) {
        logLine("Copying an item failed: not a file or folder");
        return false;
    }
    // Owner rwx is added so the copy can be filled even from a read-only folder; the exact mode is
    // set once the children are copied.
    if (::mkdir(to.c_str(), (status.st_mode & 07777) | S_IRWXU) != 0) {
        logFailure("Writing a copy");
        return false;
    }
    // listDirectory returns nothing on an error, so a folder that cannot be listed is copied as
    // empty (the error is logged).
    for (const std::string& name : FileSystem::listDirectory(from)) {
        if (!copyTree(FileSystem::join(from, name), FileSystem::join(to, name)))
            return false;
    }
    ::chmod(to.c_str(), status.st_mode & 07777);
    return true;
}

} // namespace

namespace {

// Writes to a temporary file, tags it, then gives it its name by `placement`.
FileSystem::NewFileResult writeThroughTemporary(const std::string& path, const Value::Data& bytes,
    FileSystem::Protection protection, AtomicFileWriter::Placement placement)
{
    AtomicFileWriter writer(path);
    if (!writer.isOpen()) {
        logFailure("Writing a file");
        return FileSystem::NewFileResult::Failed;
    }
    const char* protectionName = protection == FileSystem::Protection::Complete ? kProtectionComplete : kProtectionNone;
    bool written = writer.write(bytes);
    // Taken after the real write, so a test sees the same path as a genuine write error.
    if (int injected = takeInjectedFailure(FileSystem::Operation::Write)) {
        errno = injected;
        written = false;
    }
    if (!written) {
        logFailure("Writing a file");
        return FileSystem::NewFileResult::Failed;
    }
    // A failed tag is only logged; the file is still committed.
    if (::fsetxattr(writer.descriptor(), kProtectionAttribute, protectionName, std::strlen(protectionName), 0) != 0)
        logFormat("Recording the protection of a file failed: %@", errorText());
    switch (writer.commit(placement)) {
    case AtomicFileWriter::Result::Written:
        return FileSystem::NewFileResult::Written;
    case AtomicFileWriter::Result::NameTaken:
        logLine("Writing a file failed: the name is taken");
        return FileSystem::NewFileResult::NameTaken;
    case AtomicFileWriter::Result::Failed:
        break;
    }
    logFailure("Writing a file");
    return FileSystem::NewFileResult::Failed;
}

}

// Replaces any existing file of that name; NameTaken cannot occur here.
bool FileSystem::writeAtomically(const std::string& path, const Value::Data& bytes, Protection protection)
{
    return writeThroughTemporary(path, bytes, protection, AtomicFileWriter::Placement::Replace) == NewFileResult::Written;
}

// NoReplace: an existing name gives NameTaken and leaves that file as it is.
FileSystem::NewFileResult FileSystem::writeNewFile(const std::string& path, const Value::Data& bytes, Protection protection)
{
    return writeThroughTemporary(path, bytes, protection, AtomicFileWriter::Placement::NoReplace);
}

void FileSystem::failNext(Operation operation, int error, int count)
{
    std::lock_guard lock(g_injectionMutex);
    // Replaces any earlier setting; a count of 0 disarms the slot.
    g_injected[size_t(operation)] = { error, count };
}

bool FileSystem::writeAtomically(const std::string& path, const std::string& bytes, Protection protection)
{
    auto begin = reinterpret_cast<const uint8_t*>(bytes.data());
    return writeAtomically(path, Value::Data(begin, begin + bytes.size()), protection);
}

std::optional<FileSystem::Protection> FileSystem::protectionOf(const std::string& path)
{
    char value[32];
    // getxattr follows links. A missing attribute or a value over 32 bytes gives length < 0 and so
    // nullopt.
    ssize_t length = ::getxattr(path.c_str(), kProtectionAttribute, value, sizeof value);
    if (length < 0)
        return std::nullopt;
    std::string_view name(value, size_t(length));
    if (name == kProtectionComplete)
        return Protection::Complete;
    if (name == kProtectionNone)
        return Protection::None;
    return std::nullopt;
}

std::optional<Value::Data> FileSystem::readFile(const std::string& path)
{
    auto contents = readAll(path);
    if (!contents)
        return std::nullopt;
    auto begin = reinterpret_cast<const uint8_t*>(contents->data());
    return Value::Data(begin, begin + contents->size());
}

std::optional<std::string> FileSystem::readTextFile(const std::string& path)
{
    return readAll(path);
}

// O_NONBLOCK keeps the open from hanging on a FIFO, and O_NOFOLLOW refuses links. A missing file
// returns nullopt without logging.
std::optional<Value::Data> FileSystem::readRegularFile(const std::string& path, size_t maximumSize)
{
    if (int injected = takeInjectedFailure(Operation::Read)) {
        errno = injected;
        logFailure("Reading a file");
        return std::nullopt;
    }
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!fd.isValid()) {
        if (errno != ENOENT)
            logFailure("Reading a file");
        return std::nullopt;
    }
    struct stat status {};
    // Checked on the opened descriptor, so the object checked is the one that will be read.
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        logLine("Reading a file failed: not a regular file");
        return std::nullopt;
    }
    if (uint64_t(status.st_size) > maximumSize) {
        logFormat("Reading a file failed: larger than %d bytes", int64_t(maximumSize));
        return std::nullopt;
    }
    // The file may grow while it is read: one byte more than allowed is enough to tell.
    auto contents = readOpenFile(fd.get(), maximumSize + 1);
    if (!contents)
        return std::nullopt;
    if (contents->size() > maximumSize) {
        logFormat("Reading a file failed: larger than %d bytes", int64_t(maximumSize));
        return std::nullopt;
    }
    auto begin = reinterpret_cast<const uint8_t*>(contents->data());
    return Value::Data(begin, begin + contents->size());
}

bool FileSystem::moveItem(const std::string& from, const std::string& to)
{
    // Atomic rename that refuses an existing target.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) {
        logLine("Moving an item failed: the target exists");
        return false;
    }
    // EINVAL is taken as a file system that lacks the flag.
    if (errno == EINVAL && !exists(to)) {
        // A file system without RENAME_NOREPLACE: the check above and this rename are not
        // one step, the best that file system allows.
        if (::rename(from.c_str(), to.c_str()) == 0)
            return true;
    }
    // EXDEV marks a move across file systems, the only error that falls through to copying.
    if (errno != EXDEV) {
        logFailure("Moving an item");
        return false;
    }
    // Another file system: copy, and remove the original only once the copy is whole.
    if (!copyItem(from, to))
        return false;
    return removeItem(from);
}

bool FileSystem::copyItem(const std::string& from, const std::string& to)
{
    // Refused up front; copyTree would also fail on mkdir, symlink or commit.
    if (exists(to)) {
        logLine("Copying an item failed: the target exists");
        return false;
    }
    if (copyTree(from, to))
        return true;
    // Leave no half copy behind.
    if (exists(to))
        removeItem(to);
    return false;
}

bool FileSystem::removeItem(const std::string& path)
{
    // Without this, lstat("link/") would follow a link to a folder, and the target folder's
    // contents would be removed.
    std::string target = stripTrailingSlashes(path);
    struct stat status {};
    if (!statNoFollow(target, status)) {
        logFailure("Removing an item");
        return false;
    }
    // Files, links and other non-folders are unlinked directly.
    if (!S_ISDIR(status.st_mode)) {
        if (::unlink(target.c_str()) != 0) {
            logFailure("Removing an item");
            return false;
        }
        return true;
    }
    FileDescriptor fd(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isValid()) {
        logFailure("Removing an item");
        return false;
    }
    // An error partway leaves the items already removed gone and the rest in place.
    if (!removeContents(fd.get(), target))
        return false;
    fd.reset();
    if (::rmdir(target.c_str()) != 0) {
        logFailure("Removing an item");
        return false;
    }
    return true;
}

bool FileSystem::createDirectory(const std::string& path, unsigned mode)
{
    if (path.empty())
        return false;
    // "a/b/c" with only "a" existing creates "a/b" and then "a/b/c", each with `mode`.
    if (isDirectory(path))
        return true;
    std::string parent = deletingLastPathComponent(path);
    if (!parent.empty() && parent != path && !exists(parent) && !createDirectory(parent, mode))
        return false;
    // EEXIST is accepted when another caller made the folder meanwhile; an existing file of that
    // name still fails.
    if (::mkdir(path.c_str(), mode) != 0 && !(errno == EEXIST && isDirectory(path))) {
        logFailure("Creating a folder");
        return false;
    }
    return true;
}

bool FileSystem::exists(const std::string& path)
{
    struct stat status {};
    // Uses lstat, so a link whose target is gone still exists.
    return statNoFollow(path, status);
}

bool FileSystem::isDirectory(const std::string& path)
{
    struct stat status {};
    return statNoFollow(stripTrailingSlashes(path), status) && S_ISDIR(status.st_mode);
}

bool FileSystem::isSymbolicLink(const std::string& path)
{
    struct stat status {};
    return statNoFollow(stripTrailingSlashes(path), status) && S_ISLNK(status.st_mode);
}

std::optional<uint64_t> FileSystem::fileSize(const std::string& path)
{
    struct stat status {};
    if (!statNoFollow(path, status))
        return std::nullopt;
    // For a link, this is the length of the link itself.
    return uint64_t(status.st_size);
}

std::optional<double> FileSystem::modificationTime(const std::string& path)
{
    struct stat status {};
    if (!statNoFollow(path, status))
        return std::nullopt;
    return double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) / 1e9;
}

std::optional<double> FileSystem::creationTime(const std::string& path)
{
    struct statx status {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_CTIME, &status) != 0)
        return std::nullopt;
    // The birth time where the file system reports it, otherwise the time of the last status
    // change.
    const struct statx_timestamp& time = (status.stx_mask & STATX_BTIME) ? status.stx_btime : status.stx_ctime;
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

std::vector<std::string> FileSystem::listDirectory(const std::string& path)
{
    // Opened without O_NOFOLLOW, so a link to a folder lists the target. An error returns empty,
    // the same as an empty folder.
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    auto names = fd >= 0 ? namesIn(fd) : std::nullopt;
    if (!names) {
        logFailure("Listing a folder");
        return {};
    }
    return *names;
}

namespace {

// Large enough for a folder of a thousand entries in one call.
constexpr size_t kListingBufferSize = 1 << 16;

FileSystem::ListedEntry::Type typeOfMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return FileSystem::ListedEntry::Type::Directory;
    return S_ISREG(mode) ? FileSystem::ListedEntry::Type::Regular : FileSystem::ListedEntry::Type::Other;
}

}

// Reads from folderFd's current position without closing it, and leaves the entries in directory
// order, unsorted.
std::optional<std::vector<FileSystem::ListedEntry>> FileSystem::listEntries(int folderFd)
{
    // One buffer per thread: a walk over thousands of small folders allocates none.
    thread_local std::unique_ptr<std::byte[]> buffer;
    if (!buffer)
        buffer.reset(new std::byte[kListingBufferSize]);
    std::vector<ListedEntry> entries;
    for (;;) {
        ssize_t count = ::getdents64(folderFd, buffer.get(), kListingBufferSize);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return entries;
        for (ssize_t offset = 0; offset < count;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + offset);
            // Advanced before any `continue`, so skipping "." and ".." still moves on to the next
            // record.
            offset += entry->d_reclen;
            std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            ListedEntry listed { std::string(name) };
            // Links and other types keep ListedEntry's default type, as does an unknown type whose
            // fstatat fails.
            if (entry->d_type == DT_DIR)
                listed.type = ListedEntry::Type::Directory;
            else if (entry->d_type == DT_REG)
                listed.type = ListedEntry::Type::Regular;
            else if (entry->d_type == DT_UNKNOWN) {
                struct stat status {};
                if (::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
                    listed.type = typeOfMode(status.st_mode);
            }
            entries.push_back(std::move(listed));
        }
    }
}

// A single read into the caller's buffer: a 3000-byte file with a 4096-byte buffer returns a view
// into `buffer`. A 5000-byte file fills the buffer and continues below, returning a view of
// `spill`.
std::optional<std::span<const uint8_t>> FileSystem::readFileAt(int folderFd, const std::string& name,
    std::span<uint8_t> buffer, Value::Data& spill)
{
    if (int injected = takeInjectedFailure(Operation::Read)) {
        errno = injected;
        logFailure("Reading a file");
        return std::nullopt;
    }
    // O_NONBLOCK and O_NOFOLLOW as in readRegularFile, but the type is not checked.
    FileDescriptor fd(::openat(folderFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!fd.isValid()) {
        if (errno != ENOENT)
            logFailure("Reading a file");
        return std::nullopt;
    }
    ssize_t count = 0;
    do
        count = ::read(fd.get(), buffer.data(), buffer.size());
    while (count < 0 && errno == EINTR);
    if (count < 0) {
        logFailure("Reading a file");
        return std::nullopt;
    }
    // A regular file reads short only at its end.
    if (size_t(count) < buffer.size())
        return buffer.first(size_t(count));
    auto rest = readOpenFile(fd.get(), std::numeric_limits<size_t>::max());
    if (!rest)
        return std::nullopt;
    // A file of exactly the buffer's size also lands here, with an empty rest.
    spill.assign(buffer.begin(), buffer.end());
    spill.insert(spill.end(), rest->begin(), rest->end());
    return std::span<const uint8_t>(spill);
}

// Depth first: each folder's sorted names are visited in turn, and a folder's contents come right
// after the folder itself. A visitor returning false ends the whole walk. Entries gone before
// their lstat are skipped, and links to folders are reported but not entered.
void FileSystem::walk(const std::string& root, const std::function<bool(const WalkEntry&)>& visitor)
{
    // An explicit stack of folders being listed keeps deep trees off the call stack.
    struct Level {
        std::string folder;
        std::vector<std::string> names;
        size_t next { 0 };
    };
    std::vector<Level> stack;
    stack.push_back({ root, listDirectory(root) });
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.names.size()) {
            stack.pop_back();
            continue;
        }
        WalkEntry entry;
        entry.path = join(level.folder, level.names[level.next++]);
        struct stat status {};
        if (!statNoFollow(entry.path, status))
            continue;
        entry.isDirectory = S_ISDIR(status.st_mode);
        entry.isSymbolicLink = S_ISLNK(status.st_mode);
        if (!visitor(entry))
            return;
        if (entry.isDirectory) {
            std::vector<std::string> names = listDirectory(entry.path);
            stack.push_back({ entry.path, std::move(names) });
        }
    }
}

std::string FileSystem::join(const std::string& folder, const std::string& name)
{
    // join("a/", "/b") gives "a/b", join("/", "b") gives "/b" and join("a", "//") gives "a".
    if (folder.empty())
        return name;
    std::string result = stripTrailingSlashes(folder);
    size_t start = name.find_first_not_of('/');
    if (start == std::string::npos)
        return result;
    if (result != "/")
        result += '/';
    result.append(name, start, std::string::npos);
    return result;
}

std::string FileSystem::lastPathComponent(const std::string& path)
{
    // "a/b/" gives "b", "b" gives "b", and "/" gives "/".
    std::string trimmed = stripTrailingSlashes(path);
    if (trimmed == "/")
        return trimmed;
    size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string FileSystem::deletingLastPathComponent(const std::string& path)
{
    // "a/b" gives "a", "a//b" gives "a", "/a" gives "/", and "a" gives "".
    std::string trimmed = stripTrailingSlashes(path);
    if (trimmed == "/")
        return trimmed;
    size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos)
        return "";
    if (slash == 0)
        return "/";
    return stripTrailingSlashes(trimmed.substr(0, slash));
}

std::string FileSystem::pathExtension(const std::string& path)
{
    std::string name = lastPathComponent(path);
    // "x.tar.gz" gives "gz"; ".profile" gives "".
    size_t dot = name.rfind('.');
    // A leading dot marks a hidden file, not an extension.
    if (dot == std::string::npos || dot == 0)
        return "";
    return name.substr(dot + 1);
}

std::string FileSystem::deletingPathExtension(const std::string& path)
{
    std::string trimmed = stripTrailingSlashes(path);
    std::string name = lastPathComponent(trimmed);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || trimmed == "/")
        return trimmed;
    // "dir/x.txt/" has name "x.txt" with its dot at 1, so the last 4 characters are cut, giving
    // "dir/x".
    return trimmed.substr(0, trimmed.size() - (name.size() - dot));
}
