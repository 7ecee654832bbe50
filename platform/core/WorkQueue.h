#pragma once

// WorkQueue runs work items on background threads, at most `maxConcurrent` at a time, higher
// priorities first and in order of submission within one priority. Destroying the queue
// waits for running items and drops the ones not started.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class WorkQueue {
public:
    enum class Priority { Low = 0, Normal = 1, High = 2 };

    explicit WorkQueue(int maxConcurrent = 1);
    // A queue made once and kept for the process, shut down by the end of the program's
    // workers (RunLoop::endWorkers) while the application object still exists.
    static WorkQueue& processWide(int maxConcurrent);
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // Answers false after shutdown() (the item is not run).
    bool enqueue(std::function<void()> work, Priority priority = Priority::Normal);
    // Blocks until every queued and running item has finished.
    void waitUntilAllDone();
    // Drops the items not started, waits for the running ones and refuses new ones.
    void shutdown();

    int pendingCount() const;

private:
    void workerLoop();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::map<int, std::deque<std::function<void()>>, std::greater<int>> m_pending;
    std::vector<std::thread> m_workers;
    int m_running { 0 };
    bool m_stopping { false };
    bool m_endsWithProgram { false };
};
