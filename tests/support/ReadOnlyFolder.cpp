/*
 * Sets the folder to mode 0500 and, if a probe file can still be created there, sets the immutable
 * flag too. The destructor clears the flag only if setting it succeeded, then restores mode 0700.
 */
#include "tests/support/ReadOnlyFolder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool setImmutable(const std::string& path, bool immutable)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool changed = false;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        // Only the immutable bit changes; any other attribute flags read back are written back
        // unchanged.
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        changed = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return changed;
}

}

ReadOnlyFolder::ReadOnlyFolder(const std::string& path)
    : m_path(path)
{
    ::chmod(path.c_str(), 0500);
    if (!refusesNewFiles())
        m_immutable = setImmutable(path, true);
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_immutable)
        setImmutable(m_path, false);
    ::chmod(m_path.c_str(), 0700);
}

bool ReadOnlyFolder::refusesNewFiles() const
{
    std::string probe = m_path + "/probe";
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    // Any failure to open counts as refusal, not only a permission error.
    if (fd < 0)
        return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
}
