#pragma once

// Copies a WAL database's log back into the database file on a worker thread of its own, so
// the thread that writes the database never waits for the disk syncs of a checkpoint.
//
// The writing connection reports how many pages its log holds after each commit
// (SQLiteDatabase::setWALObserver); past `workerCheckpointPages` the worker is woken and runs a
// passive checkpoint through a second connection to the same file, which never blocks the
// writer and never waits for it. The writer checkpoints itself only when no worker is there to
// do it (stopped: the store closes, or the program ends) or when its log has run far past what
// the worker is copying back (`writerCheckpointPages`), so the log cannot grow without bound.
//
// The worker lives as long as the store and stops with the program's other workers
// (RunLoop::addWorker). stop() waits for the checkpoint in hand and joins the thread; the
// store calls it before its own connection closes, whose close makes the last checkpoint.

#include "platform/store/SQLiteDatabase.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class WALCheckpointer {
public:
    // SQLite's own default for its automatic checkpoints: 4 MiB of log with 4 KiB pages.
    static constexpr int workerCheckpointPages = 1000;
    // 64 MiB of log: far past what a worker falls behind by, short of a log that costs its
    // readers (every read looks through the log's index) or the disk dearly.
    static constexpr int writerCheckpointPages = 16384;

    // A running worker for the database at `path` (which exists and is in WAL mode).
    static std::shared_ptr<WALCheckpointer> start(const std::string& path);

    ~WALCheckpointer();
    WALCheckpointer(const WALCheckpointer&) = delete;
    WALCheckpointer& operator=(const WALCheckpointer&) = delete;

    // The writer's report after a commit, on the writer's thread; answers whether the writer
    // checkpoints itself.
    bool logGrew(int pages);

    // No more checkpoints: waits for the one in hand, closes the worker's connection and joins
    // its thread. Safe from any thread but the worker's, any number of times.
    void stop();

    // Tests: called on the worker's thread before each of its checkpoints, with the database's
    // path. A test may hold the worker there.
    static void setBeforeCheckpoint(std::function<void(const std::string& path)> observer);

private:
    explicit WALCheckpointer(std::string path);
    void run();

    const std::string m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested { false };
    bool m_stopping { false };
    // Taken for the whole join, so that two stops never join the thread at once.
    std::mutex m_joinMutex;
    std::thread m_thread;
};
