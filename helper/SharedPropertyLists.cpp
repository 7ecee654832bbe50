/*
 * Builds the two shared file paths in the shared caches folder and turns their contents into plain
 * values. It falls back to an empty list or an empty dictionary whenever a read fails or a level
 * has the wrong type.
 */
#include "helper/SharedPropertyLists.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"

std::string SharedPropertyLists::hiddenVaultListPath()
{
    return FileSystem::join(Paths::sharedCachesDirectory(), "_hidden_vault_quelvarin.plist");
}

std::string SharedPropertyLists::hideBehindRecordPath()
{
    return FileSystem::join(Paths::sharedCachesDirectory(), "_hideas.plist");
}

std::vector<std::string> SharedPropertyLists::hiddenIdentifiersIn(const Value& list)
{
    std::vector<std::string> identifiers;
    auto pages = list.asArray();
    if (!pages)
        return identifiers;
    for (auto& page : *pages) {
        auto items = page.asArray();
        if (!items)
            continue;
        for (auto& item : *items) {
            auto identifier = item.find("appId");
            if (identifier && identifier->asString())
                identifiers.push_back(*identifier->asString());
        }
    }
    return identifiers;
}

std::vector<std::string> SharedPropertyLists::readHiddenIdentifiers()
{
    auto list = PropertyList::readSharedFile(hiddenVaultListPath());
    // An unreadable file and a list with no valid items both give an empty vector.
    return list ? hiddenIdentifiersIn(*list) : std::vector<std::string>();
}

Value SharedPropertyLists::readHideBehindRecord()
{
    auto record = PropertyList::readSharedFile(hideBehindRecordPath());
    if (!record || !record->isDictionary())
        return Value(Value::Dictionary {});
    return *record;
}

std::string SharedPropertyLists::hiddenBehindIdentifier(const Value& record)
{
    auto identifier = record.find("AppId");
    // Checking against the vault's own identifier here means a record like {"AppId": vault
    // identifier} gives "" to every caller.
    if (!identifier || !identifier->asString() || *identifier->asString() == quelvarinIdentifier)
        return {};
    return *identifier->asString();
}

bool SharedPropertyLists::writeEmptyHideBehindRecord()
{
    // Writes the same empty dictionary that readHideBehindRecord returns for a missing file, so
    // both read back alike; answers whether the write succeeded.
    return PropertyList::writeFile(hideBehindRecordPath(), Value(Value::Dictionary {}), PropertyList::Format::Xml);
}
