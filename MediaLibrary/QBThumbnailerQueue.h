#pragma once

// The process-wide queue of thumbnails, one operation per file. It runs on the parser
// queue's operation queue once the crash preventer has joined them.

#include "MediaLibrary/QBFileWorkQueue.h"

class QBThumbnailerQueue : public QBFileWorkQueue {
public:
    static QBThumbnailerQueue& sharedThumbnailerQueue();

protected:
    std::shared_ptr<Operation> makeOperation(const std::shared_ptr<QBFile>& file) override;
};
