#pragma once

// The catalogued file a movie-list cell shows, kept current: while a file is held, every
// change of a value the cell displays (thumbnail, artwork, watched position, tracks,
// duration, safety, thumbnail time-out) runs the cell's refresh, and the file's thumbnail
// work goes first in the media library's queue (willDisplay). Letting a file go, for another
// one or with the cell, stops the observation and gives the thumbnail work its normal
// priority back (didHide).

#include <functional>
#include <memory>
#include <vector>

class QBFile;

class PLNXObservedFile {
public:
    // The values of a file that a cell shows, as the store names them.
    static const std::vector<const char*>& observedKeyPaths();

    PLNXObservedFile() = default;
    ~PLNXObservedFile();
    PLNXObservedFile(const PLNXObservedFile&) = delete;
    PLNXObservedFile& operator=(const PLNXObservedFile&) = delete;

    const std::shared_ptr<QBFile>& file() const { return m_file; }
    // Holds `file` (or nothing) and calls `changed` for each change of an observed value
    // until the next setFile. Answers whether the file was another one.
    bool setFile(const std::shared_ptr<QBFile>& file, std::function<void()> changed);

private:
    void release();

    std::shared_ptr<QBFile> m_file;
    std::vector<std::shared_ptr<void>> m_observations;
};
