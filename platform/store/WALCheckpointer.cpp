#include "platform/store/WALCheckpointer.h"

#include "platform/core/RunLoop.h"

namespace {

std::mutex& observerMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void(const std::string&)>& beforeCheckpoint()
{
    static std::function<void(const std::string&)> observer;
    return observer;
}

}

std::shared_ptr<WALCheckpointer> WALCheckpointer::start(const std::string& path)
{
    std::shared_ptr<WALCheckpointer> checkpointer(new WALCheckpointer(path));
    checkpointer->m_thread = std::thread([raw = checkpointer.get()] { raw->run(); });
    // The store usually closes first; a worker still there at the program's end stops with the
    // others.
    std::weak_ptr<WALCheckpointer> weak = checkpointer;
    RunLoop::addWorker([weak] {
        if (auto alive = weak.lock())
            alive->stop();
    });
    return checkpointer;
}

WALCheckpointer::WALCheckpointer(std::string path)
    : m_path(std::move(path))
{
}

WALCheckpointer::~WALCheckpointer() { stop(); }

void WALCheckpointer::setBeforeCheckpoint(std::function<void(const std::string& path)> observer)
{
    std::lock_guard lock(observerMutex());
    beforeCheckpoint() = std::move(observer);
}

bool WALCheckpointer::logGrew(int pages)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return pages >= workerCheckpointPages;
        if (pages >= workerCheckpointPages && !m_requested) {
            m_requested = true;
            m_wake.notify_one();
        }
    }
    return pages >= writerCheckpointPages;
}

void WALCheckpointer::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_wake.notify_one();
    }
    std::lock_guard join(m_joinMutex);
    if (m_thread.joinable())
        m_thread.join();
}

void WALCheckpointer::run()
{
    // Opened on this thread and used by it alone.
    SQLiteDatabase database;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_requested || m_stopping; });
            if (m_stopping)
                break;
            m_requested = false;
        }
        // A connection that has not read the file yet does not know it is in WAL mode, and its
        // checkpoint would do nothing: the first read tells it.
        if (!database.isOpen()
            && (!database.open(m_path, SQLiteDatabase::Creation::ExistingOnly) || !database.scalar("PRAGMA journal_mode"))) {
            database.close();
            continue;
        }
        std::function<void(const std::string&)> observer;
        {
            std::lock_guard lock(observerMutex());
            observer = beforeCheckpoint();
        }
        if (observer)
            observer(m_path);
        // Busy (another checkpoint, or the writer restarting the log) is no failure: the next
        // report of a long log asks again.
        database.checkpoint();
    }
}
