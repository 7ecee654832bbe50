/*
 * Builds the options for the process's libVLC instances and starts each instance once. Options
 * come from the Info.plist list or the defaults and are rewritten to their current spelling. An
 * --aout taken from the environment is then appended. startWithOptions retries with only the
 * options a trial engine accepts. A counter and condition variable track releases run on detached
 * threads, so the program can wait for them before it ends.
 */
#include "platform/media/MediaEngine.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"

#include <vlc/vlc.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

namespace {

constexpr const char* optionsKey = "MediaEngineOptions";

// The decoder options lost their old module prefix; the old form only earns a warning and
// does nothing.
std::string currentSpelling(const std::string& option)
{
    // This one option is rewritten whole, value included; every other --ffmpeg- option is renamed
    // by prefix, so --ffmpeg-hurry-up becomes --avcodec-hurry-up.
    if (option == "--ffmpeg-skiploopfilter=all")
        return "--avcodec-skiploopfilter=4";
    const std::string oldPrefix = "--ffmpeg-";
    if (option.starts_with(oldPrefix))
        return "--avcodec-" + option.substr(oldPrefix.size());
    return option;
}

std::vector<std::string> configuredOptions()
{
    std::string path = Paths::resourcePath("Info.plist");
    auto info = FileSystem::exists(path) ? PropertyList::readFile(path) : std::nullopt;
    const Value* list = info ? info->find(optionsKey) : nullptr;
    // A missing file, an unreadable plist, a missing key or a value that is not an array all fall
    // back to the defaults, but an empty array gives no options at all.
    if (!list || !list->asArray())
        return MediaEngine::defaultOptions();
    std::vector<std::string> options;
    // Entries that are not strings are dropped without a log, keeping the order of the rest.
    for (const auto& entry : *list->asArray()) {
        if (const std::string* option = entry.asString())
            options.push_back(*option);
    }
    return options;
}

}

std::vector<std::string> MediaEngine::defaultOptions()
{
    return { "--play-and-pause", "--no-color", "--no-media-library", "--no-video-title-show", "--verbose=-1",
        "--ignore-config", "--ffmpeg-skiploopfilter=all" };
}

std::vector<std::string> MediaEngine::pictureOnlyOptions()
{
    return { "--no-lua", "--no-stats", "--no-osd", "--no-spu", "--no-sub-autodetect-file", "--text-renderer=tdummy" };
}

std::string MediaEngine::audioOutputSetting()
{
    const char* value = std::getenv("QUELVARIN_AUDIO_OUTPUT");
    if (!value || !*value)
        return {};
    std::string name = value;
    // A module name, nothing that could read as a further option or a module list.
    for (char c : name) {
        // Only letters, digits and underscores pass: "pulse" is kept, while "alsa,pulse" or "x
        // --foo" is refused whole and the engine makes its own choice.
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!allowed) {
            logLine("MediaEngine: QUELVARIN_AUDIO_OUTPUT is not a module name; it is ignored");
            return {};
        }
    }
    return name;
}

std::vector<std::string> MediaEngine::effectiveOptions()
{
    std::vector<std::string> options;
    for (const auto& option : configuredOptions())
        options.push_back(currentSpelling(option));
    // The last --aout wins, so the machine's setting overrides the application's list.
    if (std::string output = audioOutputSetting(); !output.empty())
        options.push_back("--aout=" + output);
    return options;
}

namespace {

libvlc_instance_t* startEngine(const std::vector<std::string>& options)
{
    std::vector<const char*> arguments;
    // The pointers borrow the strings of options, which outlive the libvlc_new call that reads
    // them.
    for (const auto& option : options)
        arguments.push_back(option.c_str());
    return libvlc_new(int(arguments.size()), arguments.data());
}

}

std::vector<std::string> MediaEngine::knownOptions(const std::vector<std::string>& options)
{
    std::vector<std::string> known;
    for (const auto& option : options) {
        // Each option is tried alone in a throwaway engine, so a list of n options costs n engine
        // starts and releases.
        if (libvlc_instance_t* probe = startEngine({ option })) {
            libvlc_release(probe);
            known.push_back(option);
        } else {
            logFormat("MediaEngine: the engine does not know the option %@; it is left out", option);
        }
    }
    return known;
}

namespace {

libvlc_instance_t* startWithOptions(std::vector<std::string> options)
{
    libvlc_instance_t* instance = startEngine(options);
    // The engine refuses to start over one option it does not know (an older or newer
    // engine, a typing error in the application's list): start without those.
    if (!instance)
        instance = startEngine(MediaEngine::knownOptions(options));
    if (!instance)
        logLine("MediaEngine: libVLC failed to start");
    return instance;
}

}

libvlc_instance_t* MediaEngine::sharedInstance()
{
    static std::once_flag once;
    static libvlc_instance_t* instance = nullptr;
    // call_once makes concurrent first callers share one start; a failed start leaves nullptr for
    // good, because the lambda returns normally and is not run again.
    std::call_once(once, [] { instance = startWithOptions(effectiveOptions()); });
    return instance;
}

libvlc_instance_t* MediaEngine::silentInstance()
{
    static std::once_flag once;
    static libvlc_instance_t* instance = nullptr;
    std::call_once(once, [] {
        auto options = effectiveOptions();
        for (auto& option : pictureOnlyOptions())
            options.push_back(std::move(option));
        // The last --aout wins, so a sound output named in the application's list is overridden.
        options.push_back("--aout=adummy");
        instance = startWithOptions(std::move(options));
    });
    return instance;
}

namespace {

struct BackgroundReleases {
    std::mutex mutex;
    std::condition_variable ended;
    // Releases handed to a thread and not yet ended.
    int running { 0 };
};

BackgroundReleases& backgroundReleases()
{
    // Never destroyed: a release may still run while the process ends.
    static auto* releases = new BackgroundReleases;
    return *releases;
}

}

void MediaEngine::releaseInBackground(std::function<void()> release)
{
    auto& releases = backgroundReleases();
    {
        std::lock_guard lock(releases.mutex);
        // Counted before the thread starts, so a wait begun right after this call already sees it.
        ++releases.running;
    }
    std::thread([release = std::move(release), &releases] {
        release();
        // The decrement and notify happen under the mutex, so a waiter cannot check the count and
        // then miss the wakeup.
        std::lock_guard lock(releases.mutex);
        --releases.running;
        releases.ended.notify_all();
    }).detach();
}

bool MediaEngine::waitForBackgroundReleases(double seconds)
{
    auto& releases = backgroundReleases();
    std::unique_lock lock(releases.mutex);
    // With no releases pending it answers true at once; otherwise true as soon as the count
    // reaches zero, false if the time runs out first.
    return releases.ended.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return releases.running == 0; });
}
