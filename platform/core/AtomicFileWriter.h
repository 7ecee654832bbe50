#pragma once

// A file that appears whole under its name or not at all. The bytes go into a temporary file
// beside the target; commit() flushes it to disk and only then gives it the target's name
// (replacing what is there, or only where nothing is). A writer that ends without a commit
// removes its temporary file, so a failed or cancelled write leaves nothing.
//
// Every temporary file and folder the programs make for a write in progress is named with
// temporaryNamePrefix, wherever it lies (beside the target, or in tmp/ for intermediate
// files). A process killed in the middle of a write leaves only such names behind: the store
// never lists them, and removeLeftovers() deletes them at the next start.
//
// A writer is used by one thread at a time. Nothing here logs a path: the callers decide what
// a failure may say.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

class AtomicFileWriter {
public:
    static constexpr std::string_view temporaryNamePrefix = ".quelvarin-write-";
    // Writes are put on disk in pieces of at most this size, so that a test can stop one
    // midway (setWriteObserver) and progress stays fine-grained.
    static constexpr size_t pieceSize = 1 << 20;

    enum class Placement { Replace, NoReplace };
    enum class Result { Written, NameTaken, Failed };

    // Opens a temporary file (mode 0600) in the target's folder; isOpen() says whether it could.
    explicit AtomicFileWriter(std::string targetPath);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The open temporary file, for setting its mode, times or attributes before the commit.
    int descriptor() const { return m_fd; }
    const std::string& targetPath() const { return m_targetPath; }

    // Appends; false (errno set) when the disk refused. A failed writer can only be discarded.
    bool write(std::span<const uint8_t> bytes);
    bool write(const char* bytes, size_t size);
    // Flushes the file to disk, closes it and gives it the target's name; the folder is
    // flushed too, so the name survives a power cut. NameTaken (errno EEXIST) only with
    // NoReplace when an entry of that name exists; it is left untouched. On anything but
    // Written the temporary file is gone.
    Result commit(Placement placement);
    // Removes the temporary file now; later writes and commits fail.
    void discard();

    // Whether a file or folder name is one of a write in progress (or of one cut short).
    static bool isTemporaryName(std::string_view name);
    // A new private folder (mode 0700) named as a temporary, inside `parent` (created when
    // missing), for the intermediate files of a longer job. Empty when it cannot be made.
    static std::string makeTemporaryFolder(const std::string& parent);
    // Removes every entry named as a temporary below `root`, at any depth, never following a
    // symbolic link. Run at start, before anything writes.
    static void removeLeftovers(const std::string& root);

    // Tests slow writes down or stop them midway with this: it runs on the writing thread
    // after each piece is on disk, with the target path and the bytes written so far. An
    // empty function removes it.
    using WriteObserver = std::function<void(const std::string& targetPath, uint64_t bytesWritten)>;
    static void setWriteObserver(WriteObserver observer);

private:
    std::string m_targetPath;
    std::string m_temporaryPath;
    int m_fd { -1 };
    uint64_t m_written { 0 };
    bool m_failed { false };
};
