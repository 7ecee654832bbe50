/*
 * Loads plugin shared libraries from a folder and calls the null-terminated list of start-up
 * functions each one exports, in array order.
 */
#include "platform/homescreen/TweakLoader.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

#include <dlfcn.h>

int TweakLoader::loadTweaksIn(const std::string& folder)
{
    int loaded = 0;
    for (auto& name : FileSystem::listDirectory(folder)) {
        // A library that fails to load is logged and skipped, and is not counted.
        if (name.ends_with(".so") && loadTweak(FileSystem::join(folder, name)))
            ++loaded;
    }
    return loaded;
}

bool TweakLoader::loadTweak(const std::string& path)
{
    // Never unloaded: the tweak's replacements stay in the home screen's classes.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        auto error = dlerror();
        logFormat("Tweak loader: cannot load %@: %@", path, error ? error : "unknown error");
        return false;
    }
    auto functions = reinterpret_cast<const TweakStartupFunction*>(dlsym(handle, startupFunctionsSymbol));
    if (!functions) {
        logFormat("Tweak loader: %@ has no start-up functions", path);
        // A library without the symbol still counts as loaded; it stays mapped, and nothing in it
        // is run.
        return true;
    }
    for (auto function = functions; *function; ++function)
        (*function)();
    return true;
}
