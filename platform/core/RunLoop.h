#pragma once

// The main run loop facade over Qt's event loop. Every piece of code reaches the main thread
// through these functions, never through Qt directly.
//
// dispatchSyncMain runs inline when called on the main thread: a blocking queued call to one's
// own thread would deadlock. Work posted with dispatchAsyncMain and dispatchSyncMain runs in
// posting order.
//
// The end of the program is one orderly step (RunLoop::endWorkers, from main once the main loop
// has returned and while the application object still exists): every worker stops taking work,
// cancels or finishes the job in hand and is joined, while the main thread goes on serving the
// main-thread work those jobs hand to it. After that nothing runs on a worker thread, and no
// work handed to the main thread runs any more: dispatchAsyncMain drops it and
// dispatchSyncMain from another thread answers false without running it; the same holds
// from the moment the application object goes, should a program never end its workers. The
// trap is for whoever calls them afterwards: a result that a dropped call was to fill stays
// as it was.

#include <functional>
#include <mutex>

bool isMainThread();

void dispatchAsyncMain(std::function<void()> work);
// Answers whether `work` ran: false only once the workers have ended (see above).
bool dispatchSyncMain(const std::function<void()>& work);

// A background thread of its own (the original's performSelectorInBackground). The end of the
// program joins it; once the workers have ended, the work runs in the caller's thread instead.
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

    // A process-wide worker (a queue made once and kept) names how it ends: `stopAndJoin`
    // stops taking work, cancels or finishes the job in hand and returns once its threads are
    // joined. It runs on a thread of the end, not the main thread, so a job may still hand work
    // to the main thread; main-thread parts of the stop itself go through dispatchSyncMain.
    // A worker added after the end is ended at once.
    static void addWorker(std::function<void()> stopAndJoin);
    // The end of every worker, on the main thread, before the application object goes: runs
    // every worker's stopAndJoin at once, joins every background thread (also those the
    // stopping jobs start), serves main-thread work until all are done and then the work they
    // left queued. Calling it again does nothing.
    static void endWorkers();
    // True from the start of endWorkers: long jobs look at it to cut their work short.
    static bool isEnding();
    // True once endWorkers has returned.
    static bool hasEnded();
};
