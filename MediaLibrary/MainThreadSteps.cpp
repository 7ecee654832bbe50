#include "MediaLibrary/MainThreadSteps.h"

#include "platform/core/RunLoop.h"

MainThreadSteps& MainThreadSteps::shared()
{
    // Never destroyed: a worker may still hold it while the process ends.
    static auto* steps = new MainThreadSteps;
    return *steps;
}

bool MainThreadSteps::run(std::function<void()> step)
{
    bool completed = false;
    std::unique_lock lock(m_mutex);
    if (m_closed)
        return false;
    m_pending.push_back({ std::move(step), &completed });
    wakeMainThread();
    // A closing mailbox still runs the steps it took.
    m_changed.wait(lock, [&] { return completed; });
    return true;
}

void MainThreadSteps::post(std::function<void()> step)
{
    std::lock_guard lock(m_mutex);
    m_pending.push_back({ std::move(step), nullptr });
    wakeMainThread();
}

void MainThreadSteps::wakeMainThread()
{
    // One visit serves everything that gathers before it begins. While closing, the main
    // thread is already here waiting.
    m_changed.notify_all();
    if (m_visitAsked || m_closed)
        return;
    m_visitAsked = true;
    dispatchAsyncMain([this] { runPending(); });
}

void MainThreadSteps::runPending()
{
    std::deque<Step> steps;
    {
        std::lock_guard lock(m_mutex);
        m_visitAsked = false;
        steps.swap(m_pending);
    }
    if (steps.empty())
        return;
    for (auto& step : steps)
        step.work();
    std::lock_guard lock(m_mutex);
    for (auto& step : steps) {
        if (step.completed)
            *step.completed = true;
    }
    m_changed.notify_all();
}

void MainThreadSteps::closeAndRunUntil(const std::function<bool()>& done)
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    runPending();
    while (!done()) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return !m_pending.empty(); });
        }
        runPending();
    }
}

void MainThreadSteps::reopen()
{
    std::lock_guard lock(m_mutex);
    m_closed = false;
    // Steps that came while closed (a visit was never asked for them) get one now.
    if (!m_pending.empty()) {
        m_visitAsked = false;
        wakeMainThread();
    }
}

bool MainThreadSteps::isClosed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}
