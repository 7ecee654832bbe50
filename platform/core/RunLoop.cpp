#include "platform/core/RunLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <thread>
#include <vector>

namespace {

enum class Phase { Running, Ending, Ended };

// Work for the main thread; called with false when it will never run, so that a caller
// waiting for it hears so.
using MainTask = std::function<void(bool run)>;

struct QueuedTask {
    uint64_t number { 0 };
    MainTask task;
};

struct Dispatch {
    std::mutex mutex;
    // Work queued for the main thread, a synchronous call answered, or the workers joined.
    std::condition_variable changed;
    std::deque<QueuedTask> tasks;
    uint64_t nextTaskNumber { 1 };
    bool wakeUpPosted { false };
    std::atomic<Phase> phase { Phase::Running };
    // Known from the end on: once the application object is gone, Qt can no longer say which
    // thread is the main one.
    std::thread::id mainThread;
    bool mainThreadKnown { false };
    std::vector<std::function<void()>> workerEnds;
    std::map<uint64_t, std::thread> backgroundThreads;
    std::vector<uint64_t> finishedThreads;
    uint64_t nextThreadNumber { 1 };
    bool workersJoined { false };
    // The application object whose going refuses the queue, should a program never end its
    // workers.
    QCoreApplication* watchedApplication { nullptr };
};

Dispatch& dispatch()
{
    // Never destroyed: a thread outside our control may still post while statics go.
    static Dispatch* state = new Dispatch;
    return *state;
}

// Runs the tasks queued up to the moment the wake-up is handled, one at a time from the front,
// so a nested run of the loop inside one of them goes on in posting order.
void runQueuedTasks()
{
    auto& state = dispatch();
    uint64_t last = 0;
    {
        std::lock_guard lock(state.mutex);
        state.wakeUpPosted = false;
        last = state.nextTaskNumber - 1;
    }
    for (;;) {
        MainTask task;
        {
            std::lock_guard lock(state.mutex);
            if (state.tasks.empty() || state.tasks.front().number > last)
                return;
            task = std::move(state.tasks.front().task);
            state.tasks.pop_front();
        }
        task(true);
    }
}

// The main thread is over: what waits is refused (a synchronous caller hears so) and nothing
// is taken any more.
void refuseMainThreadWork(std::thread::id mainThread)
{
    auto& state = dispatch();
    std::deque<QueuedTask> refused;
    {
        std::lock_guard lock(state.mutex);
        state.phase = Phase::Ended;
        state.mainThread = mainThread;
        state.mainThreadKnown = true;
        state.workersJoined = true;
        refused.swap(state.tasks);
    }
    for (auto& queued : refused)
        queued.task(false);
}

// Queues `task` for the main thread; false (and the task not kept) once nothing will run it.
bool postTask(MainTask&& task)
{
    auto& state = dispatch();
    auto* application = QCoreApplication::instance();
    std::unique_lock lock(state.mutex);
    if (!application || state.phase.load() == Phase::Ended)
        return false;
    const bool watch = state.watchedApplication != application;
    state.watchedApplication = application;
    state.tasks.push_back({ state.nextTaskNumber++, std::move(task) });
    const bool postWakeUp = !state.wakeUpPosted;
    state.wakeUpPosted = true;
    lock.unlock();
    if (watch)
        QObject::connect(application, &QObject::destroyed, [] { refuseMainThreadWork(std::this_thread::get_id()); });
    // The end serves the queue without the event loop; the wake-up is for the loop.
    state.changed.notify_all();
    if (postWakeUp)
        QMetaObject::invokeMethod(application, [] { runQueuedTasks(); }, Qt::QueuedConnection);
    return true;
}

// Joins the background threads that have finished their work, so their number stays small.
void joinFinishedThreads()
{
    auto& state = dispatch();
    std::vector<std::thread> finished;
    {
        std::lock_guard lock(state.mutex);
        for (uint64_t number : state.finishedThreads) {
            if (auto found = state.backgroundThreads.find(number); found != state.backgroundThreads.end()) {
                finished.push_back(std::move(found->second));
                state.backgroundThreads.erase(found);
            }
        }
        state.finishedThreads.clear();
    }
    for (auto& thread : finished)
        thread.join();
}

// Until none is left (a thread may start another before it ends); from then on no thread is
// started.
void joinEveryBackgroundThread()
{
    auto& state = dispatch();
    for (;;) {
        std::map<uint64_t, std::thread> running;
        {
            std::lock_guard lock(state.mutex);
            if (state.backgroundThreads.empty()) {
                state.workersJoined = true;
                return;
            }
            running.swap(state.backgroundThreads);
            state.finishedThreads.clear();
        }
        for (auto& [number, thread] : running)
            thread.join();
    }
}

}

bool isMainThread()
{
    if (auto* application = QCoreApplication::instance())
        return QThread::currentThread() == application->thread();
    auto& state = dispatch();
    std::lock_guard lock(state.mutex);
    return !state.mainThreadKnown || std::this_thread::get_id() == state.mainThread;
}

void dispatchAsyncMain(std::function<void()> work)
{
    postTask([work = std::move(work)](bool run) {
        if (run)
            work();
    });
}

bool dispatchSyncMain(const std::function<void()>& work)
{
    if (isMainThread()) {
        work();
        return true;
    }
    struct Call {
        bool answered { false };
        bool ran { false };
    };
    auto call = std::make_shared<Call>();
    auto& state = dispatch();
    const bool queued = postTask([call, &work, &state](bool run) {
        if (run)
            work();
        {
            std::lock_guard lock(state.mutex);
            call->answered = true;
            call->ran = run;
        }
        state.changed.notify_all();
    });
    if (!queued)
        return false;
    std::unique_lock lock(state.mutex);
    state.changed.wait(lock, [&] { return call->answered; });
    return call->ran;
}

void dispatchBackground(std::function<void()> work)
{
    joinFinishedThreads();
    auto& state = dispatch();
    {
        std::lock_guard lock(state.mutex);
        if (!state.workersJoined) {
            const uint64_t number = state.nextThreadNumber++;
            // Made under the lock, so the thread cannot report its end before it is filed.
            state.backgroundThreads.emplace(number, std::thread([number, work = std::move(work)]() mutable {
                work();
                // What the work captured goes here, not in whoever joins the thread.
                work = nullptr;
                auto& state = dispatch();
                std::lock_guard lock(state.mutex);
                state.finishedThreads.push_back(number);
            }));
            return;
        }
    }
    // Nothing would join a thread any more: the caller's thread does the work.
    work();
}

void RunLoop::processEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool RunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds)
{
    if (done())
        return true;
    // A ticking timer wakes the wait so `done` is checked even when no event arrives.
    QTimer tick;
    tick.start(5);
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < qint64(timeoutSeconds * 1000)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (done())
            return true;
    }
    return done();
}

void RunLoop::addWorker(std::function<void()> stopAndJoin)
{
    auto& state = dispatch();
    {
        std::lock_guard lock(state.mutex);
        // Kept either way, so that what it holds stays reachable.
        state.workerEnds.push_back(stopAndJoin);
        if (state.phase.load() == Phase::Running)
            return;
    }
    stopAndJoin();
}

void RunLoop::endWorkers()
{
    auto& state = dispatch();
    std::vector<std::function<void()>> ends;
    {
        std::lock_guard lock(state.mutex);
        if (state.phase.load() != Phase::Running)
            return;
        state.phase = Phase::Ending;
        state.mainThread = std::this_thread::get_id();
        state.mainThreadKnown = true;
        // Copied, not taken: what the workers' ends hold (queues kept for the process) stays
        // reachable.
        ends = state.workerEnds;
    }
    // The stops run side by side: one queue's job in hand need not wait for another's.
    std::thread ender([ends = std::move(ends)] {
        std::vector<std::thread> stops;
        for (const auto& stopAndJoin : ends)
            stops.emplace_back(stopAndJoin);
        for (auto& stop : stops)
            stop.join();
        joinEveryBackgroundThread();
        dispatch().changed.notify_all();
    });
    // Meanwhile the jobs' hand-overs to the main thread are served here, in order; after the
    // joins, what they left queued runs while the application object is still there.
    for (;;) {
        std::unique_lock lock(state.mutex);
        state.changed.wait(lock, [&] { return state.workersJoined || !state.tasks.empty(); });
        if (state.tasks.empty())
            break;
        MainTask task = std::move(state.tasks.front().task);
        state.tasks.pop_front();
        lock.unlock();
        task(true);
    }
    ender.join();
    refuseMainThreadWork(std::this_thread::get_id());
}

bool RunLoop::isEnding() { return dispatch().phase.load() != Phase::Running; }

bool RunLoop::hasEnded() { return dispatch().phase.load() == Phase::Ended; }
