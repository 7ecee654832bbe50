#include "Pellucine/PellucineAppDelegate.h"

#include "platform/core/InstanceLock.h"
#include "platform/core/Paths.h"
#include "platform/ui/ApplicationMain.h"

#include <string>

namespace {

// The movie list keeps its own home (Documents/ with the videos, Library/ with its catalogue),
// apart from the vault's: PELLUCINE_HOME, or ~/.local/share/Pellucine. The catalogue names
// files by URL, and a relative home would give relative ones, which name another file from
// another working folder and the same file twice: the home is absolute.
std::string pellucineHome()
{
    if (std::string home = Paths::environmentPath("PELLUCINE_HOME"); !home.empty())
        return home;
    const std::string user = Paths::environmentPath("HOME");
    return (user.empty() ? std::string("/tmp") : user) + "/.local/share/Pellucine";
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
