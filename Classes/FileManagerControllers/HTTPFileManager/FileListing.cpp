/*
 * Builds the listing by appending the label entry and one comma-terminated entry per item, then
 * turning the final comma into the closing bracket.
 */
#include "FileListing.h"

#include "WebItemNames.h"

#include "platform/core/StringFormat.h"

std::string FileListing::text(const std::optional<std::string>& folderName, const std::vector<FileListingItem>& items)
{
    std::string out = "[";
    if (!folderName) {
        out += "{'name':'(You are in the top directory)', 'id':-1, 'class':'label'},";
    } else {
        out += formatString(
            "{'name':'Currently in folder: %@ (<a href=\"/files/%@\" class=\"link\">%@</a>)', 'id':-1, 'class':'label'},",
            WebItemNames::escapedForListing(*folderName), goUpName, goUpName);
    }
    int position = 0;
    for (const auto& item : items) {
        out += formatString("{'name':'%@', 'id':%d, 'class':'%@'},", WebItemNames::escapedForListing(item.name),
            position++, item.isFolder ? "folder" : "file");
    }
    // The label entry always ends in a comma, so even with no items the last character is a comma,
    // never the opening bracket.
    out.back() = ']';
    return out;
}
