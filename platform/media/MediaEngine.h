#pragma once

// The media engine: the libVLC instance of the process, shared by the players and the
// duration parser (the frame grabber uses a silent twin, below). It is made on first use with
// the default options, or with the string array "MediaEngineOptions" of the application's
// Info.plist (bundle resources) where that is present, and lives until the process ends.

#include <functional>
#include <string>
#include <vector>

struct libvlc_instance_t;

class MediaEngine {
public:
    // nullptr when libVLC cannot start (logged once).
    static libvlc_instance_t* sharedInstance();
    // A second instance, with the same options but no sound output, for players that never
    // play sound (the frame grabber). A player opens its sound output when it is made, in the
    // thread that makes it; on this instance that loads no sound server or ALSA library (whose
    // thread-local storage LeakSanitizer cannot walk at exit) into the caller's thread.
    // It also leaves out what a single picture never needs (see pictureOnlyOptions).
    static libvlc_instance_t* silentInstance();
    // What the silent instance adds to the options: a picture handed to a callback draws no
    // text, so no font renderer (whose font configuration alone costs more than decoding a
    // frame), no on-screen display or subtitles, no playlist scripts probing a local file and
    // no statistics.
    static std::vector<std::string> pictureOnlyOptions();

    static std::vector<std::string> defaultOptions();
    // The sound output module named by QUELVARIN_AUDIO_OUTPUT (for instance "adummy" on a
    // machine without sound), or empty for the engine's own choice. Names that are not a
    // plain module name are ignored.
    static std::string audioOutputSetting();
    // The options the instance is (or will be) made with, as libVLC takes them: options that
    // the installed engine has renamed are passed under their current name.
    static std::vector<std::string> effectiveOptions();
    // The options of the list that the installed engine accepts, in order; each one it
    // refuses is logged.
    static std::vector<std::string> knownOptions(const std::vector<std::string>& options);

    // Lets go of engine objects on a thread of its own: stopping a player or a parse waits for
    // the engine's threads, which the caller no longer needs, and a file stuck in the engine
    // may hold them for long.
    static void releaseInBackground(std::function<void()> release);
    // Waits, up to `seconds`, until every release handed over so far has ended, so the program
    // can end with none of them inside the engine; answers whether they all did.
    static bool waitForBackgroundReleases(double seconds);
};
