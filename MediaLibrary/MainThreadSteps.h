#pragma once

// The steps that the media library's worker hands to the main thread. The main thread is
// woken once for whatever has gathered and runs it all in one visit, so a file's end steps and
// the next file's first steps usually arrive together rather than as one blocking hop each.
//
// At the end of the program the main thread does not wait for a wake-up: it closes the
// mailbox and runs the steps itself until the work in hand has ended (closeAndRunUntil).
// From then on a worker's step that must run before engine work is refused, so nothing new
// starts, and nothing a worker hands over runs anywhere but on the main thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class MainThreadSteps {
public:
    static MainThreadSteps& shared();

    // A worker: runs `step` on the main thread and waits for it. Answers false, without
    // running it, once the mailbox is closed.
    bool run(std::function<void()> step);
    // A worker: hands `step` over without waiting; it runs even after the mailbox closed.
    void post(std::function<void()> step);

    // The main thread: runs every step handed over so far, in the order they came.
    void runPending();
    // The main thread: refuses steps that must wait from now on, and runs what comes until
    // `done` (checked on the main thread after each visit) answers true.
    void closeAndRunUntil(const std::function<bool()>& done);
    void reopen();
    bool isClosed() const;

private:
    struct Step {
        std::function<void()> work;
        // Set by run(): the worker that waits for this step.
        bool* completed { nullptr };
    };
    void wakeMainThread();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Step> m_pending;
    bool m_closed { false };
    // A visit of the main thread is asked for and has not begun yet.
    bool m_visitAsked { false };
};
