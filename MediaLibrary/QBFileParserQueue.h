#pragma once

// The process-wide queue of parses (tracks and length), one operation per file.

#include "MediaLibrary/QBFileWorkQueue.h"

class QBFileParserQueue : public QBFileWorkQueue {
public:
    static QBFileParserQueue& sharedFileParserQueue();

protected:
    std::shared_ptr<Operation> makeOperation(const std::shared_ptr<QBFile>& file) override;
};
