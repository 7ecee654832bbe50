#include "Classes/QuelvarinAppDelegate.h"

#include "platform/core/InstanceLock.h"
#include "platform/ui/ApplicationMain.h"

int main(int argc, char** argv)
{
    // Two processes on one home would open the same vault side by side, each writing its own
    // settings archive, folder preferences and files over the other's, and each launch clears
    // what it takes for a killed write's leftovers: the lock comes before anything else.
    const auto lock = InstanceLock::acquireForHome("Quelvarin");
    if (!lock)
        return 1;
    return applicationMain(argc, argv, [] { return QuelvarinAppDelegate::createWithMainInterface(); });
}
