#pragma once

// One running program per folder: an exclusive lock on a file in it, held for as long as the
// InstanceLock lives. The kernel lets go of it when the process ends, however it ends, so a
// crash leaves no stale lock behind.

#include <memory>
#include <string>

class InstanceLock {
public:
    enum class Failure { None, HeldByAnotherProcess, CannotOpen };
    // nullptr when another process holds the lock or the lock file cannot be opened; `failure`
    // says which, `error` the system's reason.
    static std::unique_ptr<InstanceLock> acquire(const std::string& lockFilePath, Failure* failure = nullptr,
        std::string* error = nullptr);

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
