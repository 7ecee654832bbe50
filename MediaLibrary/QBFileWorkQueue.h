#pragma once

// What the thumbnailer queue and the parser queue share: one pending or running operation per
// file, refusal of files the crash preventer calls unsafe, priorities
// for files on screen, and the operation queue they run on. The crash preventer makes both
// queues run on the parser's operation queue, one operation at a time, so that at any moment
// at most one file is in the engine's hands.
//
// Main thread only (operations report back on the main thread).

#include "platform/core/OperationQueue.h"

#include <memory>
#include <unordered_map>

class QBFile;

class QBFileWorkQueue {
public:
    virtual ~QBFileWorkQueue() = default;

    // Nothing when the file already has an operation here or is unsafe.
    void addFile(const std::shared_ptr<QBFile>& file);
    void setHighPriorityForFile(const std::shared_ptr<QBFile>& file);
    void setDefaultPriorityForFile(const std::shared_ptr<QBFile>& file);
    // The operation for `file` has finished its end steps.
    void didFinishOperation(const QBFile* file);
    bool hasOperationForFile(const std::shared_ptr<QBFile>& file) const;

    // Files with an operation here, waiting, running or with end steps still to run.
    size_t fileCount() const { return m_fileDescriptionToOperation.size(); }

    // Let operations start (one at a time) / hold the waiting ones back.
    void resume();
    void stop();
    // The end of the program: no operation starts any more, the one in hand leaves the
    // engine and runs its end steps here (so its file is no longer marked as in the engine),
    // and the queue's threads and the engine's background work are waited for. A later
    // resume() starts again.
    void stopAndFinishWorkInHand();

    std::shared_ptr<OperationQueue> queue() const { return m_queue; }
    void setQueue(std::shared_ptr<OperationQueue> queue) { m_queue = std::move(queue); }

protected:
    QBFileWorkQueue();
    virtual std::shared_ptr<Operation> makeOperation(const std::shared_ptr<QBFile>& file) = 0;

private:
    // The file's waiting operation, if any, gets the priority.
    void setPriorityForFile(const std::shared_ptr<QBFile>& file, int priority);

    // Keyed by the record itself: the store keeps one live record per row, and the operation
    // holds its record until its entry is gone, so no other file can share the address
    // meanwhile. A key costs no text per file, which matters when thousands come at once.
    std::unordered_map<const QBFile*, std::shared_ptr<Operation>> m_fileDescriptionToOperation;
    std::shared_ptr<OperationQueue> m_queue;
};
