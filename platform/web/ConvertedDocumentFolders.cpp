#include "platform/web/ConvertedDocumentFolders.h"

#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/web/DocumentHelper.h"

#include <set>

namespace {

std::set<std::string>& listed()
{
    // Never destroyed: the end of the workers reads it after main's locals are gone.
    static auto* folders = [] {
        auto* made = new std::set<std::string>;
        RunLoop::addWorker([made] {
            dispatchSyncMain([made] {
                // The helper first: a conversion it is writing ends before its folder goes.
                DocumentHelper::shared().stop();
                for (const std::string& folder : *made) {
                    if (FileSystem::exists(folder))
                        FileSystem::removeItem(folder);
                }
                made->clear();
            });
        });
        return made;
    }();
    return *folders;
}

} // namespace

void ConvertedDocumentFolders::add(const std::string& folder) { listed().insert(folder); }

void ConvertedDocumentFolders::forget(const std::string& folder) { listed().erase(folder); }
