/*
 * Keeps one optional replacement for the shared helper client behind a mutex; helperClient() hands
 * out whichever is current.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/HelperClient.h"

#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppsDataCache.h"

#include <mutex>

namespace {

std::mutex clientMutex;
std::shared_ptr<AppsDataCache> replacementClient;

}

std::shared_ptr<AppsDataCache> helperClient()
{
    {
        // The copy is made under the lock, so it stays alive even if it is replaced right after.
        std::lock_guard lock(clientMutex);
        if (replacementClient)
            return replacementClient;
    }
    // The shared instance lives until the process ends: nothing to own.
    return std::shared_ptr<AppsDataCache>(&AppsDataCache::sharedInstance(), [](AppsDataCache*) { });
}

void setHelperClient(std::shared_ptr<AppsDataCache> client)
{
    std::lock_guard lock(clientMutex);
    replacementClient = std::move(client);
}
