#pragma once

// The process-wide concurrent queue (the phone's global queues): work handed to it runs on a
// few background threads, higher priorities first. It is made on first use and ends with the
// program's other workers (RunLoop::endWorkers): work not started is dropped, the work in hand
// finishes, still able to hand its results to the main thread with dispatchSyncMain (an icon
// request handing its image over), and work handed to it after that is dropped unrun.

#include "platform/core/WorkQueue.h"

#include <functional>

void dispatchGlobalAsync(WorkQueue::Priority priority, std::function<void()> work);
