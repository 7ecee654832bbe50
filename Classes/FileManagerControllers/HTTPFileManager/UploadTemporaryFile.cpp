#include "UploadTemporaryFile.h"

#include "platform/core/Log.h"

#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

UploadTemporaryFile::UploadTemporaryFile(std::string path, int fd)
    : m_path(std::move(path))
    , m_fd(fd)
{
    m_buffer.reserve(kWriteBufferSize);
}

std::unique_ptr<UploadTemporaryFile> UploadTemporaryFile::create(const std::string& folder)
{
    std::string path = folder + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        logFormat("cannot create the upload file %@: %@", path, std::strerror(errno));
        return nullptr;
    }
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
        ssize_t n = ::write(m_fd, m_buffer.data() + written, m_buffer.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            logFormat("cannot write the upload file %@: %@", m_path, std::strerror(errno));
            m_failed = true;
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
    if (!m_failed && flush() && ::fsync(m_fd) != 0) {
        logFormat("cannot store the upload file %@: %@", m_path, std::strerror(errno));
        m_failed = true;
    }
    if (::close(m_fd) != 0 && !m_failed) {
        logFormat("cannot store the upload file %@: %@", m_path, std::strerror(errno));
        m_failed = true;
    }
    m_fd = -1;
    return !m_failed;
}
