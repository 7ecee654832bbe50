#pragma once

// File operations the rest of the system builds on. Every failure logs a plain line and
// answers false / nullopt; nothing throws.
//
// writeAtomically is the protected write: a temporary file in the same folder, write, fsync,
// rename over the target, fsync of the folder. The file gets mode 0600 and the extended
// attribute "user.quelvarin.protection" naming its protection class ("complete" or "none").
// This is not encryption; it records the class so it can be checked. A failed write leaves the
// old file whole.
//
// moveItem never replaces an existing file (renameat2 with RENAME_NOREPLACE; across file
// systems a copy, flushed to disk, and then a remove; a failed copy leaves no partial
// destination). Copies keep modes, times, symbolic links (as links) and the protection class.

#include "platform/core/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class FileSystem {
public:
    enum class Protection { None, Complete };

    static bool writeAtomically(const std::string& path, const Value::Data& bytes, Protection protection = Protection::None);
    static bool writeAtomically(const std::string& path, const std::string& bytes, Protection protection = Protection::None);
    // The protected write for a name that must be new: the same steps, ending in a rename that
    // never replaces. NameTaken when an entry of that name exists (it is left untouched).
    enum class NewFileResult { Written, NameTaken, Failed };
    static NewFileResult writeNewFile(const std::string& path, const Value::Data& bytes, Protection protection = Protection::None);
    // The protection class recorded for a file, or nullopt when none is recorded.
    static std::optional<Protection> protectionOf(const std::string& path);

    static std::optional<Value::Data> readFile(const std::string& path);
    static std::optional<std::string> readTextFile(const std::string& path);
    // A file someone else may have put there: only a regular file (no link followed, opened
    // without waiting, so a FIFO cannot block) of at most `maximumSize` bytes. A missing file
    // is nullopt without a log line; anything else refused is logged.
    static std::optional<Value::Data> readRegularFile(const std::string& path, size_t maximumSize);

    // Fails when the destination exists.
    static bool moveItem(const std::string& from, const std::string& to);
    // Copies a file or a folder tree; fails when the destination exists.
    static bool copyItem(const std::string& from, const std::string& to);
    // Removes a file, or a folder with everything in it, without following symbolic links.
    static bool removeItem(const std::string& path);
    // Creates the folder and its missing parents.
    static bool createDirectory(const std::string& path, unsigned mode = 0755);

    // The queries below look at the entry itself, never through a symbolic link: exists() is
    // true for a dangling link, since its name is taken.
    static bool exists(const std::string& path);
    static bool isDirectory(const std::string& path);    // does not follow symbolic links
    static bool isSymbolicLink(const std::string& path);
    static std::optional<uint64_t> fileSize(const std::string& path);
    // Modification time in seconds since the Unix epoch.
    static std::optional<double> modificationTime(const std::string& path);
    // Creation (birth) time in seconds since the Unix epoch; file systems that do not record
    // one answer the time of the last status change, which a file gets when it is created.
    static std::optional<double> creationTime(const std::string& path);

    // Names in the folder (no "." and ".."), sorted by name (byte order).
    static std::vector<std::string> listDirectory(const std::string& path);

    // One entry of a folder listing, typed without following symbolic links.
    struct ListedEntry {
        enum class Type { Directory, Regular, Other };
        std::string name;
        Type type { Type::Other };
    };
    // The entries of an open folder (no "." and ".."), in the file system's own order, or
    // nullopt (errno set, nothing logged) when it cannot be read. The listing itself types
    // the entries, so only a file system that leaves an entry untyped costs a stat of it.
    // For walks over many folders: a folder opened relative to its parent's descriptor
    // and listed in large batches costs a fraction of a path lookup and a stat per entry.
    static std::optional<std::vector<ListedEntry>> listEntries(int folderFd);
    // A file in an open folder, read without following a link and without waiting on a FIFO
    // (which reads as empty). A file that fits `buffer` takes a single read and no
    // allocation, and the answer lies in `buffer`; a larger one is read whole into `spill`.
    // Nullopt when the file cannot be opened or read; a missing file is not logged.
    static std::optional<std::span<const uint8_t>> readFileAt(int folderFd, const std::string& name,
        std::span<uint8_t> buffer, Value::Data& spill);

    struct WalkEntry {
        std::string path;
        bool isDirectory { false };
        bool isSymbolicLink { false };
    };
    // Every entry below `root`, depth first, in name order; symbolic links are reported, never
    // followed. The visitor answers false to stop the walk.
    static void walk(const std::string& root, const std::function<bool(const WalkEntry&)>& visitor);

    // Tests stand in for a full disk or a failing device with this: the next `count` reads
    // (readFile, readTextFile) or protected writes fail with `error` (ENOSPC, EIO, ...) as if
    // the system had reported it, on whichever thread they run. A count of 0 clears it.
    enum class Operation { Read, Write };
    static void failNext(Operation operation, int error, int count = 1);

    // Path helpers on plain strings.
    static std::string join(const std::string& folder, const std::string& name);
    static std::string lastPathComponent(const std::string& path);
    static std::string deletingLastPathComponent(const std::string& path);
    // Extension without the dot ("" when none); "archive.tar.gz" -> "gz".
    static std::string pathExtension(const std::string& path);
    static std::string deletingPathExtension(const std::string& path);
};
