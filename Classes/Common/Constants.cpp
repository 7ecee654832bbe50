/*
 * Joins the shared caches directory with each shared property list's file name to give its full
 * path.
 */
#include "Classes/Common/Constants.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"

std::string cstrHideAsPath()
{
    return FileSystem::join(Paths::sharedCachesDirectory(), cstrHideAsFileName);
}

std::string cstrHiddenPath()
{
    return FileSystem::join(Paths::sharedCachesDirectory(), cstrHiddenFileName);
}
