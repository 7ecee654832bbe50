/*
 * Serves a file through an open descriptor, reading with pread at the response's own offset.
 */
#include "HTTPFileResponse.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

HTTPFileResponse::HTTPFileResponse(std::string filePath)
    : HTTPFileResponse(filePath, ::open(filePath.c_str(), O_RDONLY | O_CLOEXEC))
{
}

HTTPFileResponse::HTTPFileResponse(std::string filePath, int openFileDescriptor)
    : m_filePath(std::move(filePath))
    , m_fileHandle(openFileDescriptor)
{
    struct stat info {};
    // Only a regular file's size is kept; failed open or fstat, or another file type, leaves the
    // initial length.
    if (m_fileHandle >= 0 && ::fstat(m_fileHandle, &info) == 0 && S_ISREG(info.st_mode))
        m_contentLength = uint64_t(info.st_size);
}

// The caller's size is used as is, without fstat.
HTTPFileResponse::HTTPFileResponse(std::string filePath, int openFileDescriptor, uint64_t size)
    : m_filePath(std::move(filePath))
    , m_fileHandle(openFileDescriptor)
    , m_contentLength(size)
{
}

HTTPFileResponse::~HTTPFileResponse()
{
    if (m_fileHandle >= 0)
        ::close(m_fileHandle);
}

Value::Data HTTPFileResponse::readDataOfLength(size_t length)
{
    Value::Data data(length);
    size_t filled = 0;
    while (m_fileHandle >= 0 && filled < length) {
        ssize_t n = ::pread(m_fileHandle, data.data() + filled, length - filled, off_t(m_offset + filled));
        if (n < 0 && errno == EINTR)
            continue;
        // End of file or an error stops early, so the data may be shorter than asked.
        if (n <= 0)
            break;
        filled += size_t(n);
    }
    data.resize(filled);
    m_offset += filled;
    return data;
}
