#pragma once

// One piece of engine work on one file, run by a QBFileWorkQueue. The steps:
// 1. on the main thread: the crash preventer records the file as in the engine's hands (saved
//    at once) and the operation reads what the engine needs;
// 2. on the queue's thread: the engine works, bounded by a deadline and by cancellation,
//    while the main thread goes on;
// 3. on the main thread: the result goes into the record, the crash preventer and the queue
//    hear of the end.
// Steps 1 and 3 go through MainThreadSteps: the queue's thread waits for step 1 only, and
// hands step 3 over without waiting, so it usually reaches the main thread together with the
// next file's step 1. Those run in order, so the next file is recorded as in the engine only
// after this one is recorded as done; the main thread never waits for the queue.
//
// A cancelled operation (the program ends) leaves the engine at once and changes nothing in
// the record; a cancelled one that has not started never reaches the engine.

#include "platform/core/OperationQueue.h"

#include <memory>
#include <stop_token>
#include <string>

class QBFile;
class QBFileWorkQueue;

class QBFileOperation : public Operation, public std::enable_shared_from_this<QBFileOperation> {
public:
    explicit QBFileOperation(std::shared_ptr<QBFile> file);

    // Main thread only.
    std::shared_ptr<QBFile> file() const { return m_file; }

    void main() final;

protected:
    // Main thread: what the engine needs besides the path.
    virtual void prepare(QBFile&) { }
    // The queue's thread: the engine's work on the file at `path`, ending early when `stop`
    // is asked.
    virtual void runEngine(const std::string& path, std::stop_token stop) = 0;
    // Main thread: the result into the record.
    virtual void apply(QBFile& file) = 0;
    virtual QBFileWorkQueue& owningQueue() = 0;

private:
    // Main thread: the end steps.
    void finish(bool started);

    std::shared_ptr<QBFile> m_file;
};
