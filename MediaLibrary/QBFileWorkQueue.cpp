#include "MediaLibrary/QBFileWorkQueue.h"

#include "MediaLibrary/MainThreadSteps.h"
#include "MediaLibrary/QBCrashPreventer.h"
#include "MediaLibrary/QBFile.h"
#include "platform/core/Log.h"
#include "platform/media/MediaEngine.h"

namespace {

// How long the end of the program waits for the engine to let go of the objects of work
// already given up; one stuck in a broken file or a hung mount is not waited for longer.
constexpr double kEngineReleaseDeadlineSeconds = 5.0;

}

QBFileWorkQueue::QBFileWorkQueue()
    : m_queue(std::make_shared<OperationQueue>(1))
{
}

void QBFileWorkQueue::addFile(const std::shared_ptr<QBFile>& file)
{
    if (!file || !QBCrashPreventer::sharedPreventer().isFileSafe(file))
        return;
    auto [entry, added] = m_fileDescriptionToOperation.try_emplace(file.get());
    if (!added)
        return;
    entry->second = makeOperation(file);
    m_queue->addOperation(entry->second);
}

void QBFileWorkQueue::setHighPriorityForFile(const std::shared_ptr<QBFile>& file)
{
    setPriorityForFile(file, Operation::High);
}

void QBFileWorkQueue::setDefaultPriorityForFile(const std::shared_ptr<QBFile>& file)
{
    setPriorityForFile(file, Operation::Normal);
}

void QBFileWorkQueue::setPriorityForFile(const std::shared_ptr<QBFile>& file, int priority)
{
    auto it = file ? m_fileDescriptionToOperation.find(file.get()) : m_fileDescriptionToOperation.end();
    if (it != m_fileDescriptionToOperation.end())
        it->second->setQueuePriority(priority);
}

void QBFileWorkQueue::didFinishOperation(const QBFile* file)
{
    m_fileDescriptionToOperation.erase(file);
}

bool QBFileWorkQueue::hasOperationForFile(const std::shared_ptr<QBFile>& file) const
{
    return file && m_fileDescriptionToOperation.count(file.get());
}

void QBFileWorkQueue::resume()
{
    MainThreadSteps::shared().reopen();
    m_queue->setMaxConcurrentOperationCount(1);
}

void QBFileWorkQueue::stop()
{
    m_queue->setMaxConcurrentOperationCount(0);
}

void QBFileWorkQueue::stopAndFinishWorkInHand()
{
    m_queue->setMaxConcurrentOperationCount(0);
    m_queue->cancelRunningOperations();
    auto& steps = MainThreadSteps::shared();
    // The worker may be waiting for the main thread, which is here: the steps are run here
    // until the file in the engine has left it.
    steps.closeAndRunUntil([] { return !QBCrashPreventer::sharedPreventer().hasFileInEngine(); });
    m_queue->stopAndJoinWorkers();
    // The end steps of operations that ended on the way out.
    steps.runPending();
    if (!MediaEngine::waitForBackgroundReleases(kEngineReleaseDeadlineSeconds))
        logLine("Media library: the engine has not let go of a file; the program ends without waiting for it");
}
