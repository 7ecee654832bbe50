/*
 * Reads file sizes without following links, with up to two helper threads and the caller sharing
 * one atomic counter, so each path is taken by just one thread. keepOnly lets any thread that
 * takes a path later skip the unneeded ones. sizes() joins the helpers once the caller has taken
 * its share.
 */
#include "MediaLibrary/FileSizeReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileSizeReader::FileSizeReader(const std::vector<std::string>& paths)
    : m_paths(paths)
    , m_sizes(paths.size(), 0)
{
    // Below 64 paths no thread starts, and the first sizes() call reads every path itself.
    if (paths.size() >= alongsideMinimum) {
        for (auto& helper : m_helpers)
            helper = std::jthread([this] { read(); });
    }
}

FileSizeReader::~FileSizeReader()
{
    // Nothing more is needed: the helpers skip what they have not read yet.
    if (!m_wantedKnown.load(std::memory_order_acquire))
        keepOnly({});
}

void FileSizeReader::keepOnly(const std::vector<size_t>& positions)
{
    if (m_wantedKnown.load(std::memory_order_acquire))
        return;
    // Positions past the end are ignored, and a duplicate sets the same mark again.
    m_wanted.assign(m_paths.size(), 0);
    for (size_t position : positions) {
        if (position < m_wanted.size())
            m_wanted[position] = 1;
    }
    m_wantedKnown.store(true, std::memory_order_release);
}

const std::vector<uint64_t>& FileSizeReader::sizes()
{
    // The caller reads what the helpers have not reached yet, rather than waiting for them.
    if (!m_done)
        read();
    for (auto& helper : m_helpers) {
        if (helper.joinable())
            helper.join();
    }
    // Later calls return the same sizes without reading again.
    m_done = true;
    return m_sizes;
}

void FileSizeReader::read()
{
    std::string folderPath;
    int folder = -1;
    for (size_t i; (i = m_next.fetch_add(1, std::memory_order_relaxed)) < m_paths.size();) {
        if (m_wantedKnown.load(std::memory_order_acquire) && !m_wanted[i])
            continue;
        const std::string& path = m_paths[i];
        const size_t slash = path.rfind('/');
        struct stat status {};
        bool found;
        // A bare name, or a path ending in '/', is given to lstat whole.
        if (slash == std::string::npos || slash + 1 == path.size()) {
            found = ::lstat(path.c_str(), &status) == 0;
        } else {
            std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
            // Consecutive paths in one folder reuse its descriptor. For /a/x, /a/y, /b/z, the
            // folder /a is opened once and is closed when /b is opened.
            if (parent != folderPath) {
                if (folder >= 0)
                    ::close(folder);
                folderPath = std::move(parent);
                folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            }
            found = folder >= 0 && ::fstatat(folder, path.c_str() + slash + 1, &status, AT_SYMLINK_NOFOLLOW) == 0;
        }
        if (found)
            m_sizes[i] = uint64_t(status.st_size);
    }
    if (folder >= 0)
        ::close(folder);
}
