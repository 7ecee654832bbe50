#pragma once

// An operation queue: operations run on the queue's own threads, at most
// maxConcurrentOperationCount at a time; among waiting operations the highest queue priority
// goes first, and submission order within one priority. A priority may change while an
// operation waits. A maximum of 0 holds every waiting operation back (an operation already
// running goes on to its end) until the maximum is raised again.
//
// The waiting operations are kept filed by priority and submission order, and an operation
// whose priority changes is filed again at once, so taking the next one, adding one and
// changing a priority each cost O(log n) however many wait.
//
// Cancelling asks an operation to end early: its main() reads isCancelled() or hands
// stopToken() to whatever blocking call it makes. The queue itself never interrupts a thread.
//
// Destroying the queue drops the operations not started and waits for the running ones, so
// an operation must never wait for the thread that destroys its queue.

#include <cstdint>
#include <memory>
#include <stop_token>

class OperationQueue;
namespace operation_queue_detail {
struct Filing;
struct Core;
}

class Operation {
public:
    enum Priority : int { VeryLow = -8, Low = -4, Normal = 0, High = 4, VeryHigh = 8 };

    Operation();
    virtual ~Operation();
    // Runs on one of the queue's threads.
    virtual void main() = 0;

    int queuePriority() const;
    void setQueuePriority(int priority);

    void cancel() { m_stop.request_stop(); }
    bool isCancelled() const { return m_stop.stop_requested(); }
    std::stop_token stopToken() const { return m_stop.get_token(); }

private:
    friend class OperationQueue;
    std::stop_source m_stop;
    // Its priority and its place in the queue it waits in, so that a priority change can file
    // it again there without the queue having to outlive the operation.
    std::shared_ptr<operation_queue_detail::Filing> m_filing;
};

class OperationQueue {
public:
    explicit OperationQueue(int maxConcurrentOperationCount = 1);
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    // An operation waits in one queue at a time; adding one that is already waiting or
    // running does nothing.
    void addOperation(std::shared_ptr<Operation> operation);
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;
    // Waiting and running operations.
    size_t operationCount() const;
    size_t runningOperationCount() const;

    // Asks the running operations to end early; the waiting ones stay and run later.
    void cancelRunningOperations();
    // Holds the waiting operations back (a maximum of 0), waits for the running ones to end
    // and joins the queue's threads. Raising the maximum again makes new threads as needed.
    // An operation that is running must not wait for the calling thread meanwhile.
    void stopAndJoinWorkers();

private:
    using Core = operation_queue_detail::Core;
    static void workerLoop(const std::shared_ptr<Core>& core);
    // With the core's mutex held.
    static void addWorkersAsNeeded(const std::shared_ptr<Core>& core);

    std::shared_ptr<Core> m_core;
};
