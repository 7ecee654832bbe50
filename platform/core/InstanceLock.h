#pragma once

// One running program per folder: an exclusive lock on a file in it, held for as long as the
// InstanceLock lives. The kernel lets go of it when the process ends, however it ends, so a
// crash leaves no stale lock behind. The descriptor is closed on exec, so a helper program
// started later does not keep the lock after its parent has gone.

#include <memory>
#include <string>

class InstanceLock {
public:
    enum class Failure { None, HeldByAnotherProcess, CannotOpen };
    // nullptr when another process holds the lock or the lock file cannot be opened; `failure`
    // says which, `error` the system's reason.
    static std::unique_ptr<InstanceLock> acquire(const std::string& lockFilePath, Failure* failure = nullptr,
        std::string* error = nullptr);

    // One program of this name per app home (Paths::homeDirectory()): the lock on
    // "<applicationName>.lock" in the home's Library folder. Without it, two processes would
    // save their own copies of the same files over each other's. The home and its Library
    // folder are made first. When a folder cannot be made or the lock cannot be had, this says
    // why on standard error (the system's reason for what failed first), naming the home or
    // its folder only, and answers nullptr: the program then ends before it reads or writes
    // anything there.
    static std::unique_ptr<InstanceLock> acquireForHome(const std::string& applicationName);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(int fd)
        : m_fd(fd)
    {
    }

    int m_fd { -1 };
};
