#pragma once

// The sizes of many files, read together: each folder is opened once and its files are asked
// for by name, not walked to from the root each time. A long list is read on a helper thread
// from the moment the reader is made, so the calls (one per file, however they are made) go
// on while the caller does other work; once the caller knows which paths it still needs it
// says so, and the rest are skipped. A short list is read when its sizes are asked for.
//
// A link is not followed; a file that cannot be read has size 0. The paths must outlive the
// reader. One caller thread.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class FileSizeReader {
public:
    // From this many paths on, a helper thread reads them: below it, starting the thread costs
    // more than it saves.
    static constexpr size_t alongsideMinimum = 64;

    explicit FileSizeReader(const std::vector<std::string>& paths);
    // The reader keeps the caller's list: a temporary one would be gone while it reads.
    explicit FileSizeReader(std::vector<std::string>&&) = delete;
    ~FileSizeReader();
    FileSizeReader(const FileSizeReader&) = delete;
    FileSizeReader& operator=(const FileSizeReader&) = delete;

    // Only the paths at these positions are still needed; the others may not be read. Once.
    void keepOnly(const std::vector<size_t>& positions);
    // Waits for the reading; one size per path, 0 for one not read or not readable.
    const std::vector<uint64_t>& sizes();

private:
    void read();

    const std::vector<std::string>& m_paths;
    std::vector<uint64_t> m_sizes;
    std::vector<char> m_wanted;
    // Set, with release, after m_wanted is filled; m_wanted does not change after.
    std::atomic<bool> m_wantedKnown { false };
    std::jthread m_helper;
    bool m_done { false };
};
