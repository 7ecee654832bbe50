#include "UploadTemporaryFile.h"

#include "platform/core/AtomicFileWriter.h"
#include "platform/core/Log.h"

#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// The failures a test has asked for, by operation; 0 for none.
int g_injectedCreateError = 0;
int g_injectedWriteError = 0;
int g_injectedSyncError = 0;
int g_lastCreateError = 0;

// Answers the injected error of an operation once, then forgets it.
int takeInjected(int& slot)
{
    return std::exchange(slot, 0);
}

}

void UploadTemporaryFile::failNext(Operation operation, int error)
{
    switch (operation) {
    case Operation::Create:
        g_injectedCreateError = error;
        break;
    case Operation::Write:
        g_injectedWriteError = error;
        break;
    case Operation::Sync:
        g_injectedSyncError = error;
        break;
    }
}

int UploadTemporaryFile::lastCreateError()
{
    return g_lastCreateError;
}

UploadTemporaryFile::UploadTemporaryFile(std::string path, int fd)
    : m_path(std::move(path))
    , m_fd(fd)
{
    m_buffer.reserve(kWriteBufferSize);
}

std::unique_ptr<UploadTemporaryFile> UploadTemporaryFile::create(const std::string& folder)
{
    // Named as a write in progress: an upload cut short by a crash goes at the next start.
    std::string path = folder + "/" + std::string(AtomicFileWriter::temporaryNamePrefix)
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    int fd = -1;
    if (int injected = takeInjected(g_injectedCreateError))
        errno = injected;
    else
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        g_lastCreateError = errno;
        logFormat("cannot create the upload file %@: %@", path, std::strerror(errno));
        return nullptr;
    }
    g_lastCreateError = 0;
    return std::unique_ptr<UploadTemporaryFile>(new UploadTemporaryFile(std::move(path), fd));
}

UploadTemporaryFile::~UploadTemporaryFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Gone already when the vault took it.
    ::unlink(m_path.c_str());
}

void UploadTemporaryFile::write(std::span<const uint8_t> bytes)
{
    if (m_failed || m_finished || bytes.empty())
        return;
    if (m_buffer.size() + bytes.size() > kWriteBufferSize && !flush())
        return;
    if (bytes.size() >= kWriteBufferSize) {
        m_buffer.assign(bytes.begin(), bytes.end());
        flush();
        return;
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
}

bool UploadTemporaryFile::flush()
{
    size_t written = 0;
    while (written < m_buffer.size()) {
        ssize_t n = -1;
        if (int injected = takeInjected(g_injectedWriteError))
            errno = injected;
        else
            n = ::write(m_fd, m_buffer.data() + written, m_buffer.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing without an error is a full disk by another name.
            fail("write", n == 0 ? ENOSPC : errno);
            m_buffer.clear();
            return false;
        }
        written += size_t(n);
    }
    m_buffer.clear();
    m_written += written;
    if (m_written - m_writebackStart >= kWritebackInterval) {
        ::sync_file_range(m_fd, off_t(m_writebackStart), off_t(m_written - m_writebackStart), SYNC_FILE_RANGE_WRITE);
        m_writebackStart = m_written;
    }
    return true;
}

bool UploadTemporaryFile::finish()
{
    if (m_finished)
        return !m_failed;
    m_finished = true;
    if (!m_failed && flush()) {
        int injected = takeInjected(g_injectedSyncError);
        if (injected || ::fsync(m_fd) != 0)
            fail("sync", injected ? injected : errno);
    }
    if (::close(m_fd) != 0 && !m_failed)
        fail("close", errno);
    m_fd = -1;
    return !m_failed;
}

void UploadTemporaryFile::fail(const char* what, int error)
{
    logFormat("cannot %@ the upload file %@: %@", what, m_path, std::strerror(error));
    m_failed = true;
    if (m_errorCode == 0)
        m_errorCode = error;
}
