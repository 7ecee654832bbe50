#pragma once

// The vault tree belongs to the main thread: code that may run elsewhere hands its work on
// the tree over with onMainThread and gets the result back.

#include "platform/core/RunLoop.h"

#include <type_traits>

// Runs `work` on the main thread (inline when already there), waits for it and returns its
// result. No worker of ours is left to call it once the program's workers have ended; a
// thread that still does gets the work refused and a value-initialised result.
template<typename Work>
auto onMainThread(Work&& work) -> decltype(work())
{
    using Result = decltype(work());
    if constexpr (std::is_void_v<Result>) {
        dispatchSyncMain(work);
    } else {
        Result result {};
        dispatchSyncMain([&] { result = work(); });
        return result;
    }
}
