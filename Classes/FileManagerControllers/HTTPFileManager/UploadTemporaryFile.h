#pragma once

// The temporary file an upload streams into, created by its connection in the server's upload
// folder under a fresh UUID name (mode 0600, never through a symbolic link). Bytes are gathered
// into large buffers that a thread of the file's own (started by the first full one) writes
// while the next ones fill; the buffers go round between the two, so a long upload touches no
// fresh memory. finish() hands
// the last bytes and the final sync to that thread too and reports on the main thread, so that
// a finished file holds every byte or the report says it does not, and the main thread never
// waits on the disk. The file is removed when the object goes, unless it has been moved away
// by then.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

class UploadTemporaryFile {
public:
    // nullptr (and a log line) when the file cannot be created.
    static std::unique_ptr<UploadTemporaryFile> create(const std::string& folder);
    ~UploadTemporaryFile();
    UploadTemporaryFile(const UploadTemporaryFile&) = delete;
    UploadTemporaryFile& operator=(const UploadTemporaryFile&) = delete;

    const std::string& path() const { return m_path; }

    // After a failed write the rest is dropped; finish() then reports a failure.
    void write(std::span<const uint8_t> bytes);
    // Takes no more bytes; the writer thread writes the rest and syncs the file, then
    // `whenDone` runs on the main thread with whether every byte is on disk and, if not, the
    // errno of the first failure. Called once. An object that goes before that waits for the
    // sync in its destructor and `whenDone` still runs.
    using Completion = std::function<void(bool stored, int error)>;
    void finish(Completion whenDone);
    bool isFinished() const { return m_finished; }
    bool hasFailed() const { return m_failed; }
    // The errno of the first failure (ENOSPC when the disk was full), 0 while none.
    int errorCode() const { return m_errorCode; }
    // The errno of the last create() that failed.
    static int lastCreateError();

    // Tests: the next operation of that kind (in any upload file) fails with `error`, as a full
    // or failing disk would make it. Main thread.
    enum class Operation { Create, Write, Sync };
    static void failNext(Operation operation, int error);
    // Tests: the next sync waits, as on a slow disk, until releaseHeldSync() (or, should
    // nobody release it, for a generous deadline); isSyncHeld() tells when it has started
    // waiting. Main thread.
    static void holdNextSync();
    static bool isSyncHeld();
    static void releaseHeldSync();

    // Gathering this much before each write keeps the number of system calls and hand-overs
    // small whatever the size of the pieces the network delivers.
    static constexpr size_t kWriteBufferSize = 1024 * 1024;
    // Full buffers are written by a thread of the file's own while the next ones arrive, so
    // receiving and writing overlap; at most this many wait for it (a disk slower than the
    // network then holds the receiving side back instead of filling memory).
    static constexpr size_t kBuffersInFlight = 8;

    // After each such stretch a thread of its own syncs what has been written, while the
    // rest is still arriving: the disk (and, under a virtual machine, the host's disk behind
    // it) then takes the upload as it comes, and the final sync has little left to do. One
    // sync at a time; a stretch written meanwhile goes with the next one.
    static constexpr uint64_t kEarlySyncInterval = 8 * 1024 * 1024;

private:
    UploadTemporaryFile(std::string path, int fd);
    // Starts `thread` on `work` unless it runs; false (and a log line) when no thread can be
    // had.
    bool startThread(std::thread& thread, void (UploadTemporaryFile::*work)());
    // Queues the filled buffer for the writer thread and takes a written one back to fill.
    void handOver();
    void writeQueuedBuffers();
    bool writeAll(const std::vector<uint8_t>& buffer);
    void syncWhileWriting();
    void stopEarlySyncs();
    void syncAndClose();
    void fail(const char* what, int error);

    const std::string m_path;
    int m_fd { -1 };
    std::vector<uint8_t> m_buffer;
    bool m_finished { false };
    std::atomic<bool> m_failed { false };
    std::atomic<int> m_errorCode { 0 };

    // Shared with the writer and early-sync threads under m_mutex. m_written and
    // m_syncedUpTo belong to the writer thread while it runs, and so does m_fd, which the
    // early-sync thread only syncs.
    std::mutex m_mutex;
    std::condition_variable m_queueChanged;
    std::deque<std::vector<uint8_t>> m_queue;
    std::vector<std::vector<uint8_t>> m_writtenBuffers;
    bool m_closing { false };
    bool m_syncWhenClosing { false };
    Completion m_whenDone;
    std::thread m_writer;
    std::condition_variable m_earlySyncChanged;
    bool m_earlySyncDue { false };
    bool m_earlySyncsStopping { false };
    std::thread m_earlySyncer;
    uint64_t m_written { 0 };
    uint64_t m_syncedUpTo { 0 };
};
