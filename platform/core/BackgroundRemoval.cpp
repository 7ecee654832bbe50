/*
 * Removes file trees on background tasks while the caller carries on, keeping a shared count of
 * removals not yet finished. Each removal waits while removals are held, unless the end has begun,
 * and then calls FileSystem::removeItem. The shared state is made on first use, together with a
 * worker registered through RunLoop::addWorker that marks the end and wakes any waiting removal.
 */
#include "platform/core/BackgroundRemoval.h"

#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"

#include <condition_variable>
#include <mutex>

namespace {

// Shared by every removal: the mutex guards the three fields, and `released` wakes removals when
// `held` clears or `ending` is set.
struct Removals {
    std::mutex mutex;
    std::condition_variable released;
    int pending { 0 };
    bool held { false };
    bool ending { false };
};

Removals& removals()
{
    // Never destroyed: a removal may still finish while static destructors run.
    static Removals* made = [] {
        auto* state = new Removals;
        // A held removal must not keep the end waiting; the end joins the threads themselves.
        RunLoop::addWorker([state] {
            {
                std::lock_guard lock(state->mutex);
                state->ending = true;
            }
            state->released.notify_all();
        });
        return state;
    }();
    return *made;
}

} // namespace

void BackgroundRemoval::removeItem(const std::string& path)
{
    auto& state = removals();
    {
        std::lock_guard lock(state.mutex);
        // Counted before dispatch, so pendingCount includes this removal as soon as removeItem
        // returns.
        ++state.pending;
    }
    dispatchBackground([path, &state] {
        {
            std::unique_lock lock(state.mutex);
            state.released.wait(lock, [&] { return !state.held || state.ending; });
        }
        FileSystem::removeItem(path);
        std::lock_guard lock(state.mutex);
        // Decremented whether or not FileSystem::removeItem succeeded.
        --state.pending;
    });
}

int BackgroundRemoval::pendingCount()
{
    auto& state = removals();
    std::lock_guard lock(state.mutex);
    return state.pending;
}

void BackgroundRemoval::setHeld(bool held)
{
    auto& state = removals();
    {
        std::lock_guard lock(state.mutex);
        state.held = held;
    }
    state.released.notify_all();
}
