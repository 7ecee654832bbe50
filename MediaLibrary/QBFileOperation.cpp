#include "MediaLibrary/QBFileOperation.h"

#include "MediaLibrary/MainThreadSteps.h"
#include "MediaLibrary/QBCrashPreventer.h"
#include "MediaLibrary/QBFile.h"
#include "MediaLibrary/QBFileWorkQueue.h"

QBFileOperation::QBFileOperation(std::shared_ptr<QBFile> file)
    : m_file(std::move(file))
{
}

void QBFileOperation::main()
{
    std::string path;
    bool started = false;
    MainThreadSteps::shared().run([&] {
        // A record deleted meanwhile, or a store gone, has nothing left to fill in.
        if (isCancelled() || m_file->isDeleted() || !m_file->managedObjectContext())
            return;
        QBCrashPreventer::sharedPreventer().willParseFile(m_file);
        path = m_file->path();
        prepare(*m_file);
        started = true;
    });
    if (started)
        runEngine(path, stopToken());
    MainThreadSteps::shared().post([self = shared_from_this(), started] { self->finish(started); });
}

void QBFileOperation::finish(bool started)
{
    if (started) {
        if (!isCancelled() && !m_file->isDeleted() && m_file->managedObjectContext())
            apply(*m_file);
        QBCrashPreventer::sharedPreventer().didParseFile(m_file);
    }
    owningQueue().didFinishOperation(m_file.get());
    // The record is let go here, on the main thread, where records live.
    m_file.reset();
}
