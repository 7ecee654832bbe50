#include "platform/core/GlobalQueue.h"

namespace {

// Enough for several icon requests at once without a thread per request; each one mostly
// waits for the other process.
constexpr int kGlobalQueueThreads = 4;

}

void dispatchGlobalAsync(WorkQueue::Priority priority, std::function<void()> work)
{
    static WorkQueue& queue = WorkQueue::processWide(kGlobalQueueThreads);
    queue.enqueue(std::move(work), priority);
}
