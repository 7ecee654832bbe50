#include "platform/core/OperationQueue.h"

#include <algorithm>

int Operation::queuePriority() const
{
    std::lock_guard lock(m_mutex);
    return m_priority;
}

void Operation::setQueuePriority(int priority)
{
    std::lock_guard lock(m_mutex);
    m_priority = priority;
}

OperationQueue::OperationQueue(int maxConcurrentOperationCount)
    : m_maxConcurrent(std::max(0, maxConcurrentOperationCount))
{
}

OperationQueue::~OperationQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_waiting.clear();
    }
    m_wake.notify_all();
    for (auto& worker : m_workers)
        worker.join();
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation)
{
    if (!operation)
        return;
    std::lock_guard lock(m_mutex);
    if (m_stopping)
        return;
    operation->m_sequence = m_nextSequence++;
    m_waiting.push_back(std::move(operation));
    // Threads are made as the limit needs them and then kept.
    if (int(m_workers.size()) < m_maxConcurrent && int(m_workers.size()) < m_running + int(m_waiting.size()))
        m_workers.emplace_back([this] { workerLoop(); });
    // A worker is woken only when it may start the operation: a stopped or busy queue adding
    // thousands of operations costs no wake-up each.
    if (m_running < m_maxConcurrent)
        m_wake.notify_one();
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    std::lock_guard lock(m_mutex);
    m_maxConcurrent = std::max(0, count);
    while (int(m_workers.size()) < m_maxConcurrent && int(m_workers.size()) < m_running + int(m_waiting.size()))
        m_workers.emplace_back([this] { workerLoop(); });
    m_wake.notify_all();
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_maxConcurrent;
}

size_t OperationQueue::operationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting.size() + size_t(m_running);
}

std::shared_ptr<Operation> OperationQueue::takeNext()
{
    auto best = m_waiting.begin();
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        int priority = (*it)->queuePriority(), bestPriority = (*best)->queuePriority();
        if (priority > bestPriority || (priority == bestPriority && (*it)->m_sequence < (*best)->m_sequence))
            best = it;
    }
    auto operation = std::move(*best);
    m_waiting.erase(best);
    return operation;
}

void OperationQueue::workerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || (!m_waiting.empty() && m_running < m_maxConcurrent); });
        if (m_stopping)
            return;
        auto operation = takeNext();
        ++m_running;
        lock.unlock();
        operation->main();
        operation.reset();
        lock.lock();
        --m_running;
        m_wake.notify_all();
    }
}
