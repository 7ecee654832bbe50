/*
 * Takes an exclusive, non-blocking flock on a lock file and keeps the descriptor for as long as
 * the InstanceLock lives. acquireForHome first makes the home folders, then locks "<name>.lock" in
 * the Library folder and turns each kind of failure into one standard-error line before answering
 * nullptr.
 */
#include "platform/core/InstanceLock.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::unique_ptr<InstanceLock> InstanceLock::acquire(const std::string& lockFilePath, Failure* failure, std::string* error)
{
    // Records the failure kind and the text of the current errno, so errno must still hold the
    // cause when this runs.
    auto fail = [&](Failure kind) {
        if (failure)
            *failure = kind;
        if (error)
            *error = std::strerror(errno);
        return nullptr;
    };
    if (failure)
        *failure = Failure::None;
    // The lock file holds nothing; a link put in its place is not followed.
    const int fd = ::open(lockFilePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return fail(Failure::CannotOpen);
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting for the
    // other process to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close may change errno, so the flock error is saved here and put back for fail to
        // report.
        const int reason = errno;
        ::close(fd);
        errno = reason;
        return fail(reason == EWOULDBLOCK ? Failure::HeldByAnotherProcess : Failure::CannotOpen);
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock()
{
    ::close(m_fd);
}

std::unique_ptr<InstanceLock> InstanceLock::acquireForHome(const std::string& applicationName)
{
    // A folder that cannot be made is the real cause; the lock file's open would only add that
    // there is no such folder.
    if (const auto failure = Paths::makeHomeFolders()) {
        const std::string home = Paths::homeDirectory();
        if (failure->folder == home)
            std::fprintf(stderr, "%s cannot make its home %s (%s); it ends.\n", applicationName.c_str(), home.c_str(), failure->reason.c_str());
        else
            std::fprintf(stderr, "%s cannot make the folder %s of its home (%s); it ends.\n", applicationName.c_str(), failure->folder.c_str(),
                failure->reason.c_str());
        return nullptr;
    }
    // Filled in by acquire and read only when it answers nullptr.
    Failure failure {};
    std::string error;
    auto lock = acquire(FileSystem::join(Paths::libraryDirectory(), applicationName + ".lock"), &failure, &error);
    if (lock)
        return lock;
    const std::string home = Paths::homeDirectory();
    // Any other flock or open error is reported as a lock that cannot be had, with the system's
    // reason.
    if (failure == Failure::HeldByAnotherProcess)
        std::fprintf(stderr, "%s is already running on %s; this one ends.\n", applicationName.c_str(), home.c_str());
    else
        std::fprintf(stderr, "%s cannot lock its home %s (%s); it ends.\n", applicationName.c_str(), home.c_str(), error.c_str());
    return nullptr;
}
