#include "platform/core/RunLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <thread>

bool isMainThread()
{
    auto app = QCoreApplication::instance();
    return app ? QThread::currentThread() == app->thread() : true;
}

void dispatchAsyncMain(std::function<void()> work)
{
    auto app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void dispatchSyncMain(const std::function<void()>& work)
{
    if (isMainThread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&work] { work(); }, Qt::BlockingQueuedConnection);
}

void dispatchBackground(std::function<void()> work)
{
    std::thread(std::move(work)).detach();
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
