#include "MediaLibrary/QBFileWorkQueue.h"

#include "MediaLibrary/QBCrashPreventer.h"
#include "MediaLibrary/QBFile.h"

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
    m_queue->setMaxConcurrentOperationCount(1);
}

void QBFileWorkQueue::stop()
{
    m_queue->setMaxConcurrentOperationCount(0);
}
