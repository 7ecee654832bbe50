#include "platform/web/DocumentHelperLeftovers.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/web/DocumentHelper.h"

#include <QLockFile>
#include <QString>

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

// QTemporaryDir's pattern: the prefix, then six letters or digits.
bool isScratchName(std::string_view name)
{
    constexpr std::string_view prefixes[] = { "documents-", "document-" };
    constexpr size_t randomLength = 6;
    return std::any_of(std::begin(prefixes), std::end(prefixes), [name](std::string_view prefix) {
        return name.size() == prefix.size() + randomLength && name.starts_with(prefix)
            && std::all_of(name.begin() + prefix.size(), name.end(), [](unsigned char c) { return std::isalnum(c); });
    });
}

} // namespace

void DocumentHelperLeftovers::remove()
{
    const std::string temporary = Paths::temporaryDirectory();
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        auto entries = FileSystem::listEntries(fd);
        ::close(fd);
        const std::string inUse = DocumentHelper::shared().scratchFolder();
        for (const auto& entry : entries.value_or(std::vector<FileSystem::ListedEntry> {})) {
            const std::string path = FileSystem::join(temporary, entry.name);
            if (entry.type == FileSystem::ListedEntry::Type::Directory && isScratchName(entry.name) && path != inUse)
                FileSystem::removeItem(path);
        }
    }
    // A lock whose holder is gone is stale whatever its age; taking it over and letting it go
    // removes the file, and while it is held no helper uses the profile, so the suite's own
    // lock inside it is a leftover too. A living holder keeps both.
    QLockFile profileLock(QString::fromStdString(DocumentHelper::sharedProfileDirectory() + ".lock"));
    profileLock.setStaleLockTime(0);
    if (profileLock.tryLock(0)) {
        DocumentHelper::removeSharedProfileSuiteLock();
        profileLock.unlock();
    }
}
