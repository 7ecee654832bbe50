#pragma once

// The two property lists the application and the helper share in the shared caches folder,
// both XML and always replaced whole:
//
// - the hidden-vault list "_hidden_vault_quelvarin.plist": an array of pages, each an array
//   of dictionaries whose "appId" names an application in the App Vault;
// - the hide-behind record "_hideas.plist": one app-list entry ("AppId", "AppPath",
//   "AppDisplayName") naming the application the vault's icon hides behind, or {}.
//
// Another process writes them, so every level is type-checked: a page, an item or an "appId"
// of the wrong type is skipped; a record that is missing, unreadable or not a dictionary is
// the empty record. Only regular files are read, without following links or waiting, up to
// PropertyList::maximumSharedFileSize: a FIFO or a huge file reads as the empty list.

#include "platform/core/Value.h"

#include <string>
#include <vector>

class SharedPropertyLists {
public:
    // The vault application's own identifier.
    static constexpr const char* quelvarinIdentifier = "com.tarnwick77.QuelvarinJB";

    static std::string hiddenVaultListPath();
    static std::string hideBehindRecordPath();

    // The identifiers named by a hidden-vault list, in page and slot order.
    static std::vector<std::string> hiddenIdentifiersIn(const Value& list);
    // The identifiers in the list file; none when it is missing or unreadable.
    static std::vector<std::string> readHiddenIdentifiers();

    static Value readHideBehindRecord();
    // The identifier a record hides the vault's icon behind, or "" when it names none. A
    // record naming the vault application itself names none: hiding the vault behind itself
    // would leave no way to open it.
    static std::string hiddenBehindIdentifier(const Value& record);
    static bool writeEmptyHideBehindRecord();
};
