#include "MediaLibrary/QBFileOperation.h"

#include "MediaLibrary/QBCrashPreventer.h"
#include "MediaLibrary/QBFile.h"
#include "MediaLibrary/QBFileWorkQueue.h"
#include "platform/core/RunLoop.h"

QBFileOperation::QBFileOperation(std::shared_ptr<QBFile> file)
    : m_file(std::move(file))
{
}

void QBFileOperation::main()
{
    std::string path;
    const QBFile* workKey = m_file.get();
    bool started = false;
    dispatchSyncMain([&] {
        // A record deleted meanwhile, or a store gone, has nothing left to fill in.
        if (m_file->isDeleted() || !m_file->managedObjectContext())
            return;
        QBCrashPreventer::sharedPreventer().willParseFile(m_file);
        path = m_file->path();
        prepare(*m_file);
        started = true;
    });
    if (started)
        runEngine(path);
    dispatchSyncMain([&] {
        if (started) {
            if (!m_file->isDeleted() && m_file->managedObjectContext())
                apply(*m_file);
            QBCrashPreventer::sharedPreventer().didParseFile(m_file);
        }
        owningQueue().didFinishOperation(workKey);
        // The record is let go here, on the main thread, where records live.
        m_file.reset();
    });
}
