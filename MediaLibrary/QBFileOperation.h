#pragma once

// One piece of engine work on one file, run by a QBFileWorkQueue. The steps:
// 1. on the main thread: the crash preventer records the file as in the engine's hands (saved
//    at once) and the operation reads what the engine needs;
// 2. on the queue's thread: the engine works, bounded by a deadline, while the main thread
//    goes on;
// 3. on the main thread: the result goes into the record, the crash preventer and the queue
//    hear of the end.
// The queue thread waits for the main thread in steps 1 and 3, so the next file starts only
// after this one is recorded as done; the main thread never waits for the queue.

#include "platform/core/OperationQueue.h"

#include <memory>
#include <string>

class QBFile;
class QBFileWorkQueue;

class QBFileOperation : public Operation {
public:
    explicit QBFileOperation(std::shared_ptr<QBFile> file);

    // Main thread only.
    std::shared_ptr<QBFile> file() const { return m_file; }

    void main() final;

protected:
    // Main thread: what the engine needs besides the path.
    virtual void prepare(QBFile&) { }
    // The queue's thread: the engine's work on the file at `path`.
    virtual void runEngine(const std::string& path) = 0;
    // Main thread: the result into the record.
    virtual void apply(QBFile& file) = 0;
    virtual QBFileWorkQueue& owningQueue() = 0;

private:
    std::shared_ptr<QBFile> m_file;
};
