#include "Pellucine/PellucineAppDelegate.h"

#include "platform/core/Paths.h"
#include "platform/ui/ApplicationMain.h"

#include <cstdlib>
#include <string>

namespace {

// The movie list keeps its own home (Documents/ with the videos, Library/ with its catalogue),
// apart from the vault's: PELLUCINE_HOME, or ~/.local/share/Pellucine.
std::string pellucineHome()
{
    if (const char* home = std::getenv("PELLUCINE_HOME"); home && *home)
        return home;
    const char* user = std::getenv("HOME");
    return std::string(user && *user ? user : "/tmp") + "/.local/share/Pellucine";
}

}

int main(int argc, char** argv)
{
    Paths::setHomeDirectory(pellucineHome());
    return applicationMain(argc, argv, [] { return PellucineAppDelegate::createWithMainInterface(); }, "Pellucine");
}
