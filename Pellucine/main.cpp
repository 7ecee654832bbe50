#include "Pellucine/PellucineAppDelegate.h"

#include "platform/core/InstanceLock.h"
#include "platform/core/Paths.h"
#include "platform/ui/ApplicationMain.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The movie list keeps its own home (Documents/ with the videos, Library/ with its catalogue),
// apart from the vault's: PELLUCINE_HOME, or ~/.local/share/Pellucine. The catalogue names
// files by URL, and a relative home would give relative ones, which name another file from
// another working folder and the same file twice: the home is made absolute first.
std::string pellucineHome()
{
    std::string home;
    if (const char* configured = std::getenv("PELLUCINE_HOME"); configured && *configured) {
        home = configured;
    } else {
        const char* user = std::getenv("HOME");
        home = std::string(user && *user ? user : "/tmp") + "/.local/share/Pellucine";
    }
    std::error_code error;
    const auto absolute = std::filesystem::absolute(home, error);
    if (error)
        return home;
    std::string normal = absolute.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

}

int main(int argc, char** argv)
{
    Paths::setHomeDirectory(pellucineHome());
    // Two processes on one home would each save their own copy of the catalogue over the other's.
    const auto lock = InstanceLock::acquireForHome("Pellucine");
    if (!lock)
        return 1;
    return applicationMain(argc, argv, [] { return PellucineAppDelegate::createWithMainInterface(); }, "Pellucine");
}
