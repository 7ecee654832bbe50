#include "MediaLibrary/QBFileParserQueue.h"

#include "MediaLibrary/QBParsingOperation.h"

QBFileParserQueue& QBFileParserQueue::sharedFileParserQueue()
{
    // Never destroyed: its thread may be inside the engine when the process ends.
    static auto* queue = new QBFileParserQueue;
    return *queue;
}

std::shared_ptr<Operation> QBFileParserQueue::makeOperation(const std::shared_ptr<QBFile>& file)
{
    return std::make_shared<QBParsingOperation>(file);
}
