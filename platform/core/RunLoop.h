#pragma once

// The main run loop facade over Qt's event loop. Every piece of code reaches the main thread
// through these functions, never through Qt directly.
//
// dispatchSyncMain runs inline when called on the main thread: a blocking queued call to one's
// own thread would deadlock. Work posted with dispatchAsyncMain runs in posting order.

#include <functional>
#include <mutex>

bool isMainThread();

void dispatchAsyncMain(std::function<void()> work);
void dispatchSyncMain(const std::function<void()>& work);

// A detached background thread (the original's performSelectorInBackground).
void dispatchBackground(std::function<void()> work);

// Runs `work` once per process for the given flag, like a once-only guard.
inline void dispatchOnce(std::once_flag& flag, const std::function<void()>& work) { std::call_once(flag, work); }

class RunLoop {
public:
    // Handles every event already posted to the main thread (including dispatchAsyncMain work
    // and socket events); returns without waiting for new ones.
    static void processEvents();
    // Runs the main loop until `done` answers true or `timeoutSeconds` of real time pass;
    // answers whether `done` became true. For tests and for bounded waits on the main thread.
    static bool runUntil(const std::function<bool()>& done, double timeoutSeconds = 5.0);
};
