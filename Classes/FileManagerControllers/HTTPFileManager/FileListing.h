#pragma once

// The folder listing that GET /files answers: a bracketed list of single-quoted entries, a
// label first, then one entry per item in the folder's own order, each with its position:
//
//   [{'name':'(You are in the top directory)', 'id':-1, 'class':'label'},{'name':'Pictures', 'id':0, 'class':'folder'}]
//
// Names are escaped for their quotes (WebItemNames::escapedForListing); the page inserts them
// as text only.

#include <optional>
#include <string>
#include <vector>

struct FileListingItem {
    std::string name;
    bool isFolder { false };
};

class FileListing {
public:
    // The name of the pseudo item that moves up one folder.
    static constexpr const char* goUpName = "Go Up A Directory";

    // `folderName` is the shown folder's display name, or nullopt at the vault root.
    static std::string text(const std::optional<std::string>& folderName, const std::vector<FileListingItem>& items);
};
