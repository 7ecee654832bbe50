/*
 * Checks OperationQueue scheduling through its maximum concurrent count. A count of 0 holds added
 * operations; raising it starts workers, which take waiting operations by priority and then by
 * submission order. cancelRunningOperations signals the running operation's stop token,
 * stopAndJoinWorkers joins the workers and leaves waiting work queued, and lowering the count to 0
 * lets the running operation finish but starts nothing more. Operations record what they do in a
 * Journal shared with the worker threads.
 */
#include "platform/core/OperationQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// Runs any callable as the operation's main, so each test states its operations as lambdas.
class RecordingOperation : public Operation {
public:
    explicit RecordingOperation(std::function<void()> body)
        : m_body(std::move(body))
    {
    }
    void main() override { m_body(); }

private:
    std::function<void()> m_body;
};

// A log shared between worker threads and the test; every access goes through the mutex.
struct Journal {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> entries;

    void add(const std::string& entry)
    {
        std::lock_guard lock(mutex);
        entries.push_back(entry);
        changed.notify_all();
    }
    // Gives up after 10 seconds and returns false, so a stalled queue fails the test rather than
    // hanging it.
    bool waitFor(size_t count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return entries.size() >= count; });
    }
};

TEST(OperationQueueTest, aStoppedQueueHoldsItsOperationsAndRunsThemByPriorityWhenResumed)
{
    Journal journal;
    // With a count of 0 nothing starts, so all three are queued and reordered before any runs.
    OperationQueue queue(0);
    std::vector<std::shared_ptr<Operation>> operations;
    for (const char* name : { "first", "second", "third" }) {
        auto operation = std::make_shared<RecordingOperation>([&journal, name] { journal.add(name); });
        operations.push_back(operation);
        queue.addOperation(operation);
    }
    // A priority may change while the operation waits.
    operations[2]->setQueuePriority(Operation::High);
    // The count includes operations that are still waiting.
    EXPECT_EQ(queue.operationCount(), 3u);
    queue.setMaxConcurrentOperationCount(1);
    ASSERT_TRUE(journal.waitFor(3));
    // The High operation goes first; the two Normal ones keep submission order.
    EXPECT_EQ(journal.entries, (std::vector<std::string> { "third", "first", "second" }));
}

TEST(OperationQueueTest, priorityChangesWhileWaitingFileTheOperationAgainEachTime)
{
    Journal journal;
    OperationQueue queue(0);
    std::vector<std::shared_ptr<Operation>> operations;
    for (const char* name : { "a", "b", "c", "d", "e" }) {
        auto operation = std::make_shared<RecordingOperation>([&journal, name] { journal.add(name); });
        operations.push_back(operation);
        queue.addOperation(operation);
    }
    // Up and back down again: it returns to its place by submission order.
    operations[1]->setQueuePriority(Operation::High);
    operations[1]->setQueuePriority(Operation::Normal);
    // Order to expect: e at VeryHigh, d at High, then b and c at Normal by submission order, and a
    // at Low last, giving e, d, b, c, a.
    operations[4]->setQueuePriority(Operation::VeryHigh);
    operations[3]->setQueuePriority(Operation::High);
    operations[0]->setQueuePriority(Operation::Low);
    // Added again while it waits: still once.
    queue.addOperation(operations[2]);
    // Re-adding a waiting operation does not count it twice.
    EXPECT_EQ(queue.operationCount(), 5u);
    queue.setMaxConcurrentOperationCount(1);
    ASSERT_TRUE(journal.waitFor(5));
    EXPECT_EQ(journal.entries, (std::vector<std::string> { "e", "d", "b", "c", "a" }));
}

TEST(OperationQueueTest, cancellingEndsTheRunningOperationAndJoiningLeavesTheWaitingOnesForLater)
{
    Journal journal;
    // One worker, so the second operation can only start after the waiter ends.
    OperationQueue queue(1);
    // Waits until it is cancelled, as an engine call handed the stop token does.
    std::shared_ptr<RecordingOperation> waiter;
    // The lambda reads its own stop token through the captured pointer, which is assigned before
    // addOperation and so is set when the body runs.
    waiter = std::make_shared<RecordingOperation>([&journal, &waiter] {
        journal.add("started");
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        // The predicate is never true, so the wait returns only once a stop is requested on the
        // token.
        never.wait(lock, waiter->stopToken(), [] { return false; });
        journal.add(waiter->isCancelled() ? "cancelled" : "woke");
    });
    queue.addOperation(waiter);
    queue.addOperation(std::make_shared<RecordingOperation>([&journal] { journal.add("later"); }));
    // Waits until the waiter is running so that the cancel reaches a running operation.
    ASSERT_TRUE(journal.waitFor(1));

    queue.cancelRunningOperations();
    queue.stopAndJoinWorkers();
    EXPECT_EQ(journal.entries, (std::vector<std::string> { "started", "cancelled" })) << "joined with nothing else started";
    EXPECT_EQ(queue.runningOperationCount(), 0u);
    // The unstarted operation is still queued after the join.
    EXPECT_EQ(queue.operationCount(), 1u);

    // Raising the count again starts a fresh worker for the remaining operation.
    queue.setMaxConcurrentOperationCount(1);
    ASSERT_TRUE(journal.waitFor(3)) << "a new thread takes the waiting work";
    EXPECT_EQ(journal.entries.back(), "later");
}

TEST(OperationQueueTest, anIdleWorkerWakesForLaterWorkAndWorkAddedWhileBusyFollows)
{
    Journal journal;
    OperationQueue queue(1);
    queue.addOperation(std::make_shared<RecordingOperation>([&] { journal.add("first"); }));
    ASSERT_TRUE(journal.waitFor(1));
    // Polls for up to 10 seconds until the finished operation leaves the count, so the worker is
    // idle when the next one arrives.
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         queue.operationCount() != 0 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::yield();
    ASSERT_EQ(queue.operationCount(), 0u) << "the worker is idle now";

    std::mutex gate;
    // The test holds the gate, so "second" logs and then blocks, keeping the only worker busy
    // while "third" is added.
    std::unique_lock held(gate);
    queue.addOperation(std::make_shared<RecordingOperation>([&] {
        journal.add("second");
        std::lock_guard wait(gate);
    }));
    ASSERT_TRUE(journal.waitFor(2)) << "added to an idle queue, it starts";
    queue.addOperation(std::make_shared<RecordingOperation>([&] { journal.add("third"); }));
    // Unblocks "second"; only then can "third" run on the same worker.
    held.unlock();
    ASSERT_TRUE(journal.waitFor(3)) << "added while the worker was busy, it follows";
    EXPECT_EQ(journal.entries, (std::vector<std::string> { "first", "second", "third" }));
}

TEST(OperationQueueTest, stoppingLetsTheRunningOperationFinishAndHoldsTheRest)
{
    Journal journal;
    std::mutex gate;
    std::unique_lock held(gate);
    // Kept in a unique_ptr so the queue can be destroyed at a chosen point.
    auto queue = std::make_unique<OperationQueue>(1);
    queue->addOperation(std::make_shared<RecordingOperation>([&] {
        journal.add("started");
        std::lock_guard wait(gate);
        journal.add("finished");
    }));
    queue->addOperation(std::make_shared<RecordingOperation>([&] { journal.add("held back"); }));
    ASSERT_TRUE(journal.waitFor(1));
    // Set while "started" is running: the running operation may finish, and the held-back one must
    // not start.
    queue->setMaxConcurrentOperationCount(0);
    held.unlock();
    ASSERT_TRUE(journal.waitFor(2));
    // The held-back operation is dropped with the queue, never run.
    queue.reset();
    EXPECT_EQ(journal.entries, (std::vector<std::string> { "started", "finished" }));
}

}
