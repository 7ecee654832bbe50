#include "platform/core/WorkQueue.h"

#include "platform/core/RunLoop.h"

#include <algorithm>

WorkQueue::WorkQueue(int maxConcurrent)
{
    for (int i = 0; i < std::max(1, maxConcurrent); ++i)
        m_workers.emplace_back([this] { workerLoop(); });
}

WorkQueue& WorkQueue::processWide(int maxConcurrent)
{
    // Never destroyed: a static destructor would run after the application object is gone.
    auto* queue = new WorkQueue(maxConcurrent);
    {
        std::lock_guard lock(queue->m_mutex);
        queue->m_endsWithProgram = true;
    }
    RunLoop::addWorker([queue] { queue->shutdown(); });
    return *queue;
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
    // What the dropped items hold goes outside the lock: it may be anything, a queue's own
    // enqueue included.
    decltype(m_pending) dropped;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping && m_workers.empty())
            return;
        m_stopping = true;
        dropped.swap(m_pending);
    }
    dropped.clear();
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
            // Once the program is ending, nothing new starts, even before the stop reaches
            // this queue; the stop drops what waits.
            if (m_stopping || (m_endsWithProgram && RunLoop::isEnding()))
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
