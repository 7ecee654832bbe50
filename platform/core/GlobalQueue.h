#pragma once

// The process-wide concurrent queue (the phone's global queues): work handed to it runs on a
// few background threads, higher priorities first. It is made on first use and lives until
// the process ends, so nothing waits at exit for work that may itself be waiting on the main
// thread (an icon request handing its image over with dispatchSyncMain).

#include "platform/core/WorkQueue.h"

#include <functional>

void dispatchGlobalAsync(WorkQueue::Priority priority, std::function<void()> work);
