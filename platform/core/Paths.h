#pragma once

// Every location the programs use, resolved in one place:
// - the app home (QUELVARIN_HOME, default ~/.local/share/Quelvarin) holding Library/,
//   Documents/ and tmp/;
// - the shared caches folder (mode 0700) shared by quelvarin and homescreen, which stands for
//   the phone's "/var/mobile/Library/Caches" (QUELVARIN_CACHES, default ~/.cache/Quelvarin);
// - the runtime folder for local sockets (mode 0700; QUELVARIN_RUNTIME, default
//   $XDG_RUNTIME_DIR/quelvarin or /tmp/quelvarin-<uid>);
// - the bundle resources folder, found next to the executable in the build or install tree
//   (QUELVARIN_RESOURCES overrides).
// Tests point them at temporary folders with the setters.

#include <string>

class Paths {
public:
    static std::string homeDirectory();
    static std::string libraryDirectory();
    static std::string documentsDirectory();
    static std::string temporaryDirectory();
    static std::string sharedCachesDirectory();
    static std::string runtimeDirectory();
    static std::string resourcesDirectory();
    // A resource file: resourcesDirectory()/name.
    static std::string resourcePath(const std::string& name);

    // Whether a folder is this user's and closed to everyone else (mode 0700 or stricter),
    // looked at without following a symbolic link.
    static bool isPrivateDirectory(const std::string& path);

    static void setHomeDirectory(const std::string& path);
    static void setSharedCachesDirectory(const std::string& path);
    static void setRuntimeDirectory(const std::string& path);
    static void setResourcesDirectory(const std::string& path);
};
