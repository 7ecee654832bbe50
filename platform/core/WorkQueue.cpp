#include "platform/core/WorkQueue.h"

#include <algorithm>

WorkQueue::WorkQueue(int maxConcurrent)
{
    for (int i = 0; i < std::max(1, maxConcurrent); ++i)
        m_workers.emplace_back([this] { workerLoop(); });
}

WorkQueue::~WorkQueue()
{
    shutdown();
}

bool WorkQueue::enqueue(std::function<void()> work, Priority priority)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return false;
        m_pending[int(priority)].push_back(std::move(work));
    }
    m_wake.notify_one();
    return true;
}

void WorkQueue::waitUntilAllDone()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_running == 0 && m_pending.empty(); });
}

void WorkQueue::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping && m_workers.empty())
            return;
        m_stopping = true;
        m_pending.clear();
    }
    m_wake.notify_all();
    for (auto& worker : m_workers) {
        if (worker.joinable())
            worker.join();
    }
    m_workers.clear();
    m_idle.notify_all();
}

int WorkQueue::pendingCount() const
{
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (auto& [priority, items] : m_pending)
        count += int(items.size());
    return count;
}

void WorkQueue::workerLoop()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
            if (m_stopping)
                return;
            auto first = m_pending.begin();
            work = std::move(first->second.front());
            first->second.pop_front();
            if (first->second.empty())
                m_pending.erase(first);
            ++m_running;
        }
        work();
        {
            std::lock_guard lock(m_mutex);
            --m_running;
        }
        m_idle.notify_all();
    }
}
