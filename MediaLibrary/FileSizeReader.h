#pragma once

// The sizes of many files, read together: each folder is opened once and its files are asked
// for by name, not walked to from the root each time. A long list is read on helper threads
// from the moment the reader is made, so the calls (one per file, however they are made) go
// on while the caller does other work; once the caller knows which paths it still needs it
// says so, and the rest are skipped. When the caller asks for the sizes it reads what is left
// alongside the helpers. A short list is read when its sizes are asked for.
//
// A link is not followed; a file that cannot be read has size 0. The paths must outlive the
// reader. One caller thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class FileSizeReader {
public:
    // From this many paths on, helper threads read them: below it, starting the threads costs
    // more than they save.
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
    // The next path to read, taken by the helpers and, once it asks for the sizes, the caller.
    std::atomic<size_t> m_next { 0 };
    // The calls mostly wait on the kernel: on the machines measured, a second helper nearly
    // halved the time, while more than that did not help.
    static constexpr size_t helperCount = 2;
    std::array<std::jthread, helperCount> m_helpers;
    bool m_done { false };
};
