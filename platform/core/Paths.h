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
//
// Every location is absolute, however it was configured: a relative one would name other
// folders to a helper process, a file URL or a library that resolves it elsewhere (the office
// suite takes a relative profile address for no profile at all). A relative value is taken
// against the working folder, which no program here changes once it runs.

#include <optional>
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

    // `path` made absolute against the working folder, without "." and ".." components or a
    // trailing slash; as it is when the working folder cannot be read.
    static std::string absolutePath(const std::string& path);
    // The environment variable's value as an absolute path; empty when it is unset or empty.
    static std::string environmentPath(const char* name);

    // Makes the app home and its Library folder. When one of them cannot be made, answers
    // which (its path) and the system's reason, so that a failure names its real cause rather
    // than that of whatever later tries to use the folder.
    struct FolderFailure {
        std::string folder;
        std::string reason;
    };
    static std::optional<FolderFailure> makeHomeFolders();

    static void setHomeDirectory(const std::string& path);
    static void setSharedCachesDirectory(const std::string& path);
    static void setRuntimeDirectory(const std::string& path);
    static void setResourcesDirectory(const std::string& path);
};
