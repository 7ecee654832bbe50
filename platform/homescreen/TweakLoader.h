#pragma once

// The tweak loader of the stand-in home screen. Before the home screen creates its objects it
// loads every shared library in its tweak folder and runs the library's start-up functions
// on the main thread, as the phone's loader ran a tweak's constructors.
//
// A tweak library exports `tweakStartupFunctions` (C linkage): a null-terminated array of
// functions, called in array order. The library is loaded with every symbol resolved at once
// against the home screen, which exports its runtime and platform layer to it: a library
// that needs something the home screen does not offer fails to load, with a log line, and
// the home screen goes on without it.

#include <string>

using TweakStartupFunction = void (*)();

class TweakLoader {
public:
    static constexpr const char* startupFunctionsSymbol = "tweakStartupFunctions";

    // Loads every "*.so" directly in `folder`, in name order; answers how many loaded.
    static int loadTweaksIn(const std::string& folder);
    static bool loadTweak(const std::string& path);
};
