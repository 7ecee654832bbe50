#include "MediaLibrary/QBFileParserQueue.h"

#include "MediaLibrary/QBParsingOperation.h"

QBFileParserQueue& QBFileParserQueue::sharedFileParserQueue()
{
    // Never destroyed: the program's end stops its work and joins its thread
    // (QBMediaLibrary::applicationWillExit) while the store is still there.
    static auto* queue = new QBFileParserQueue;
    return *queue;
}

std::shared_ptr<Operation> QBFileParserQueue::makeOperation(const std::shared_ptr<QBFile>& file)
{
    return std::make_shared<QBParsingOperation>(file);
}
