#include "platform/core/OperationQueue.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace operation_queue_detail {

// Where a waiting operation is filed: higher priorities first, then submission order.
struct Place {
    int priority;
    uint64_t sequence;
    bool operator<(const Place& other) const
    {
        return priority != other.priority ? priority > other.priority : sequence < other.sequence;
    }
};

struct Filing {
    // Guards `priority` and `core`. Whoever holds both takes the core's mutex first.
    std::mutex mutex;
    int priority { Operation::Normal };
    // The queue the operation waits in, while it waits.
    std::weak_ptr<Core> core;
    // Guarded by the core's mutex: where the operation is filed while it waits.
    Place place { Operation::Normal, 0 };
};

struct Core {
    std::mutex mutex;
    std::condition_variable wake;
    std::map<Place, std::shared_ptr<Operation>> waiting;
    std::vector<std::shared_ptr<Operation>> running;
    std::vector<std::thread> workers;
    int maxConcurrent { 1 };
    uint64_t nextSequence { 0 };
    // The queue is going away: every worker ends.
    bool stopping { false };
    // Workers end after the operation in hand, to be joined.
    bool joining { false };
};

}

using operation_queue_detail::Filing;
using operation_queue_detail::Place;

Operation::Operation()
    : m_filing(std::make_shared<Filing>())
{
}

Operation::~Operation() = default;

int Operation::queuePriority() const
{
    std::lock_guard lock(m_filing->mutex);
    return m_filing->priority;
}

void Operation::setQueuePriority(int priority)
{
    std::shared_ptr<operation_queue_detail::Core> core;
    {
        std::lock_guard lock(m_filing->mutex);
        m_filing->priority = priority;
        core = m_filing->core.lock();
    }
    if (!core)
        return;
    // Filed again under the priority it has now: of two changes racing, the later one's
    // value is the one both end up filing.
    std::lock_guard coreLock(core->mutex);
    std::lock_guard lock(m_filing->mutex);
    if (m_filing->core.lock() != core || m_filing->place.priority == m_filing->priority)
        return;
    auto node = core->waiting.extract(m_filing->place);
    if (node.empty())
        return;
    m_filing->place.priority = m_filing->priority;
    node.key() = m_filing->place;
    core->waiting.insert(std::move(node));
}

OperationQueue::OperationQueue(int maxConcurrentOperationCount)
    : m_core(std::make_shared<Core>())
{
    m_core->maxConcurrent = std::max(0, maxConcurrentOperationCount);
}

OperationQueue::~OperationQueue()
{
    std::vector<std::thread> workers;
    std::map<Place, std::shared_ptr<Operation>> dropped;
    {
        std::lock_guard lock(m_core->mutex);
        m_core->stopping = true;
        dropped.swap(m_core->waiting);
        workers.swap(m_core->workers);
    }
    m_core->wake.notify_all();
    for (auto& worker : workers)
        worker.join();
}

void OperationQueue::addWorkersAsNeeded(const std::shared_ptr<Core>& core)
{
    // Threads are made as the limit needs them and then kept.
    while (!core->stopping && !core->joining && int(core->workers.size()) < core->maxConcurrent
        && core->workers.size() < core->running.size() + core->waiting.size())
        core->workers.emplace_back([core] { workerLoop(core); });
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation)
{
    if (!operation)
        return;
    Filing& filing = *operation->m_filing;
    std::lock_guard lock(m_core->mutex);
    if (m_core->stopping)
        return;
    {
        std::lock_guard filingLock(filing.mutex);
        if (filing.core.lock())
            return;
        filing.core = m_core;
        filing.place = { filing.priority, m_core->nextSequence++ };
    }
    m_core->waiting.emplace(filing.place, std::move(operation));
    addWorkersAsNeeded(m_core);
    // A worker is woken only when it may start the operation: a stopped or busy queue adding
    // thousands of operations costs no wake-up each.
    if (int(m_core->running.size()) < m_core->maxConcurrent)
        m_core->wake.notify_one();
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    std::lock_guard lock(m_core->mutex);
    m_core->maxConcurrent = std::max(0, count);
    addWorkersAsNeeded(m_core);
    m_core->wake.notify_all();
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(m_core->mutex);
    return m_core->maxConcurrent;
}

size_t OperationQueue::operationCount() const
{
    std::lock_guard lock(m_core->mutex);
    return m_core->waiting.size() + m_core->running.size();
}

size_t OperationQueue::runningOperationCount() const
{
    std::lock_guard lock(m_core->mutex);
    return m_core->running.size();
}

void OperationQueue::cancelRunningOperations()
{
    std::vector<std::shared_ptr<Operation>> running;
    {
        std::lock_guard lock(m_core->mutex);
        running = m_core->running;
    }
    // Outside the lock: a cancellation runs the operation's stop callbacks.
    for (auto& operation : running)
        operation->cancel();
}

void OperationQueue::stopAndJoinWorkers()
{
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(m_core->mutex);
        m_core->maxConcurrent = 0;
        m_core->joining = true;
        workers.swap(m_core->workers);
    }
    m_core->wake.notify_all();
    for (auto& worker : workers)
        worker.join();
    std::lock_guard lock(m_core->mutex);
    m_core->joining = false;
}

void OperationQueue::workerLoop(const std::shared_ptr<Core>& core)
{
    std::unique_lock lock(core->mutex);
    for (;;) {
        core->wake.wait(lock, [&] {
            return core->stopping || core->joining || (!core->waiting.empty() && int(core->running.size()) < core->maxConcurrent);
        });
        if (core->stopping || core->joining)
            return;
        auto operation = std::move(core->waiting.extract(core->waiting.begin()).mapped());
        {
            std::lock_guard filingLock(operation->m_filing->mutex);
            operation->m_filing->core.reset();
        }
        core->running.push_back(operation);
        lock.unlock();
        operation->main();
        lock.lock();
        std::erase(core->running, operation);
        // The queue lets the operation go outside its lock: a destructor may do anything.
        lock.unlock();
        operation.reset();
        lock.lock();
        core->wake.notify_all();
    }
}
