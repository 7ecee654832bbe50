#include "MediaLibrary/QBThumbnailerQueue.h"

#include "MediaLibrary/ThumbnailOperation.h"

QBThumbnailerQueue& QBThumbnailerQueue::sharedThumbnailerQueue()
{
    // Never destroyed: the program's end stops its work and joins its thread
    // (QBMediaLibrary::applicationWillExit) while the store is still there.
    static auto* queue = new QBThumbnailerQueue;
    return *queue;
}

std::shared_ptr<Operation> QBThumbnailerQueue::makeOperation(const std::shared_ptr<QBFile>& file)
{
    return std::make_shared<ThumbnailOperation>(file);
}
