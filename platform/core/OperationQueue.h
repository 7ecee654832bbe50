#pragma once

// An operation queue: operations run on the queue's own threads, at most
// maxConcurrentOperationCount at a time; among waiting operations the highest queue priority
// goes first, and submission order within one priority. A priority may change while an
// operation waits. A maximum of 0 holds every waiting operation back (an operation already
// running goes on to its end) until the maximum is raised again.
//
// Destroying the queue drops the operations not started and waits for the running ones, so
// an operation must never wait for the thread that destroys its queue.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class Operation {
public:
    enum Priority : int { VeryLow = -8, Low = -4, Normal = 0, High = 4, VeryHigh = 8 };

    virtual ~Operation() = default;
    // Runs on one of the queue's threads.
    virtual void main() = 0;

    int queuePriority() const;
    void setQueuePriority(int priority);

private:
    friend class OperationQueue;
    mutable std::mutex m_mutex;
    int m_priority { Normal };
    uint64_t m_sequence { 0 };
};

class OperationQueue {
public:
    explicit OperationQueue(int maxConcurrentOperationCount = 1);
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void addOperation(std::shared_ptr<Operation> operation);
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;
    // Waiting and running operations.
    size_t operationCount() const;

private:
    void workerLoop();
    std::shared_ptr<Operation> takeNext();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Operation>> m_waiting;
    std::vector<std::thread> m_workers;
    int m_maxConcurrent { 1 };
    int m_running { 0 };
    uint64_t m_nextSequence { 0 };
    bool m_stopping { false };
};
