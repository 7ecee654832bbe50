#include "MediaLibrary/QBThumbnailerQueue.h"

#include "MediaLibrary/ThumbnailOperation.h"

QBThumbnailerQueue& QBThumbnailerQueue::sharedThumbnailerQueue()
{
    // Never destroyed: its thread may be inside the engine when the process ends.
    static auto* queue = new QBThumbnailerQueue;
    return *queue;
}

std::shared_ptr<Operation> QBThumbnailerQueue::makeOperation(const std::shared_ptr<QBFile>& file)
{
    return std::make_shared<ThumbnailOperation>(file);
}
