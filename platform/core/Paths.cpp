/*
 * Resolves each folder the programs use from a setter value first, then an environment variable,
 * then a default under the user's home, and makes the folder when it is asked for. One mutex
 * guards the four setter values; each getter copies its value under the lock and does all
 * filesystem work outside it. The home and its subfolders are made with owner-only mode, the
 * caches and runtime folders also get an ownership and mode check whose failure is only logged,
 * and the resources folder is searched for rather than made.
 */
#include "platform/core/Paths.h"

#include "platform/core/Log.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Guards the four setter values below; an empty value means "not set", so the environment or
// default applies.
std::mutex g_mutex;
std::string g_home, g_caches, g_runtime, g_resources;

// HOME made absolute, or /tmp when HOME is unset or empty.
std::string userHome()
{
    auto home = Paths::environmentPath("HOME");
    return home.empty() ? "/tmp" : home;
}

// Makes the folder when it is missing and gives it `perms` when it can; answers why it could
// not be made (a folder that is there but not ours keeps its mode and is no failure here).
std::error_code ensureDirectory(const std::string& path, fs::perms perms)
{
    std::error_code error;
    // The folders are asked for on every path built in them: one look when they are already right.
    auto status = fs::symlink_status(path, error);
    if (!error && fs::is_directory(status) && (status.permissions() & fs::perms::mask) == perms)
        return {};
    std::error_code made;
    // Only the creation error is answered: a failure to set the mode stays in `error` and goes no
    // further, and create_directories reports no error for a folder that already exists.
    fs::create_directories(path, made);
    fs::permissions(path, perms, error);
    return made;
}

// A private folder must belong to us and be closed to others: a folder in /tmp made by
// another user beforehand would let that user read or replace our sockets.
bool isPrivateFolder(const std::string& path)
{
    // lstat rather than stat, so a symbolic link to a folder fails the S_ISDIR test instead of
    // being followed.
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // 077 is every group and other permission bit: mode 0700 passes, 0750 or 0701 does not.
    return info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

std::string privateFolder(const std::string& path)
{
    // The path is answered even when the check fails; the failure is only logged.
    ensureDirectory(path, fs::perms::owner_all);
    if (!isPrivateFolder(path))
        logLine("Paths: " + path + " is not a private folder of this user");
    return path;
}

// The home as configured, whether or not it exists yet.
std::string configuredHome()
{
    std::string home;
    {
        std::lock_guard lock(g_mutex);
        // Order: setter value, then QUELVARIN_HOME, then the default under the user's home.
        home = g_home;
    }
    if (home.empty())
        home = Paths::environmentPath("QUELVARIN_HOME");
    if (home.empty())
        home = userHome() + "/.local/share/Quelvarin";
    return home;
}

}

std::string Paths::absolutePath(const std::string& path)
{
    if (path.empty())
        return path;
    std::error_code error;
    const auto absolute = fs::absolute(path, error);
    if (error)
        return path;
    // lexically_normal can leave a trailing slash ("/a/b/." becomes "/a/b/"); the loop strips it
    // but keeps a lone "/".
    std::string normal = absolute.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

std::string Paths::environmentPath(const char* name)
{
    const char* value = std::getenv(name);
    // A variable set to the empty string gives absolutePath("") and so an empty result, the same
    // as unset.
    return value ? absolutePath(value) : std::string();
}

std::optional<Paths::FolderFailure> Paths::makeHomeFolders()
{
    const std::string home = configuredHome();
    // Home comes first because Library lies inside it; the first failure ends the loop and is the
    // one answered.
    for (const std::string& folder : { home, home + "/Library" }) {
        if (const std::error_code error = ensureDirectory(folder, fs::perms::owner_all))
            return FolderFailure { folder, error.message() };
    }
    return std::nullopt;
}

std::string Paths::homeDirectory()
{
    auto home = configuredHome();
    ensureDirectory(home, fs::perms::owner_all);
    return home;
}

std::string Paths::libraryDirectory()
{
    auto path = homeDirectory() + "/Library";
    ensureDirectory(path, fs::perms::owner_all);
    return path;
}

std::string Paths::documentsDirectory()
{
    auto path = homeDirectory() + "/Documents";
    ensureDirectory(path, fs::perms::owner_all);
    return path;
}

std::string Paths::temporaryDirectory()
{
    // The app's own tmp under its home, not the system's /tmp.
    auto path = homeDirectory() + "/tmp";
    ensureDirectory(path, fs::perms::owner_all);
    return path;
}

std::string Paths::sharedCachesDirectory()
{
    std::string path;
    {
        std::lock_guard lock(g_mutex);
        path = g_caches;
    }
    if (path.empty())
        path = environmentPath("QUELVARIN_CACHES");
    if (path.empty())
        path = userHome() + "/.cache/Quelvarin";
    return privateFolder(path);
}

std::string Paths::runtimeDirectory()
{
    std::string path;
    {
        std::lock_guard lock(g_mutex);
        path = g_runtime;
    }
    if (path.empty())
        path = environmentPath("QUELVARIN_RUNTIME");
    if (path.empty()) {
        auto xdg = environmentPath("XDG_RUNTIME_DIR");
        // Without either variable, a user with uid 1000 gets /tmp/quelvarin-1000.
        path = xdg.empty() ? "/tmp/quelvarin-" + std::to_string(getuid()) : xdg + "/quelvarin";
    }
    return privateFolder(path);
}

std::string Paths::resourcesDirectory()
{
    {
        std::lock_guard lock(g_mutex);
        // A set resources folder is answered as it was set, without looking whether it exists.
        if (!g_resources.empty())
            return g_resources;
    }
    auto configured = environmentPath("QUELVARIN_RESOURCES");
    if (!configured.empty())
        return configured;
    std::vector<fs::path> candidates;
    std::error_code error;
    // When /proc/self/exe cannot be read, only the source-tree candidate is tried.
    auto exe = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        auto dir = exe.parent_path();
        candidates = { dir / "Resources", dir / "../share/quelvarin/Resources" };
    }
    // Running from the build tree: the sources' resources.
    candidates.push_back(fs::path(QV_SOURCE_DIR) / "Resources");
    for (auto& candidate : candidates) {
        // An error from is_directory counts as "not a folder", and the next candidate is tried.
        if (fs::is_directory(candidate, error))
            return fs::weakly_canonical(candidate, error).string();
    }
    // Answered when no candidate is a folder, whether or not it exists.
    return (fs::path(QV_SOURCE_DIR) / "Resources").string();
}

std::string Paths::resourcePath(const std::string& name)
{
    return resourcesDirectory() + "/" + name;
}

void Paths::setHomeDirectory(const std::string& path)
{
    std::lock_guard lock(g_mutex);
    // Made absolute at the time of the call, so a relative path is taken against the working
    // folder then; an empty path clears the setting back to the environment or default.
    g_home = absolutePath(path);
}

void Paths::setSharedCachesDirectory(const std::string& path)
{
    std::lock_guard lock(g_mutex);
    g_caches = absolutePath(path);
}

void Paths::setRuntimeDirectory(const std::string& path)
{
    std::lock_guard lock(g_mutex);
    g_runtime = absolutePath(path);
}

bool Paths::isPrivateDirectory(const std::string& path)
{
    return isPrivateFolder(path);
}

void Paths::setResourcesDirectory(const std::string& path)
{
    std::lock_guard lock(g_mutex);
    g_resources = absolutePath(path);
}
