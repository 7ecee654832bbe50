/*
 * Decides which menu entries a vault item offers and turns a tapped button title back into its
 * entry key. A folder gets no menu when it is fixed; otherwise it offers "DeleteFolder",
 * "RenameFolder", and "RemoveThumbnail" when it has a thumbnail directory. A picture or video gets
 * the richer media entries, plus "SetThumbnail" outside fixed folders. Any other file gets the
 * generic file entries.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/ItemMenu.h"

#include "Classes/Common/Constants.h"
#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/FileManager.h"

namespace {

// The order in which a tapped title is compared with the entries.
const std::vector<std::string> dispatchOrder {
    "ExportToCameraRoll",
    "CopyToClipboard",
    "EmailImage",
    "EmailVideo",
    "EmailFile",
    "Rename",
    "RenameFolder",
    "RenameFile",
    "SetThumbnail",
    "RemoveThumbnail",
    "Delete",
    "DeleteFolder",
    "DeleteFile",
};

} // namespace

std::optional<MenuEntries> ItemMenu::entriesForItem(const std::shared_ptr<BaseEntity>& item)
{
    // Folders are tested first, so a Directory never reaches the File cast below.
    if (auto folder = std::dynamic_pointer_cast<Directory>(item)) {
        if (FileManager::isDirectoryStatic(folder))
            return std::nullopt;
        // For example, a user folder with a thumbnail directory gets "DeleteFolder" as the
        // destructive entry, then "RenameFolder" and "RemoveThumbnail".
        if (FileManager::haveThubnailDirectory(folder))
            return MenuEntries { "DeleteFolder", { "RenameFolder", "RemoveThumbnail" } };
        return MenuEntries { "DeleteFolder", { "RenameFolder" } };
    }
    auto file = std::dynamic_pointer_cast<File>(item);
    // An entity that is neither a Directory nor a File has no menu.
    if (!file)
        return std::nullopt;
    // Text, audio and every other non-media type share the generic "…File" keys.
    if (file->type() != FileTypePicture && file->type() != FileTypeVideo)
        return MenuEntries { "DeleteFile", { "EmailFile", "RenameFile" } };
    // For example, a picture in a user folder yields "Delete", then "Rename", "EmailImage",
    // "CopyToClipboard", "ExportToCameraRoll" and "SetThumbnail", in that order.
    MenuEntries entries { "Delete",
        { "Rename", file->type() == FileTypePicture ? "EmailImage" : "EmailVideo", "CopyToClipboard", "ExportToCameraRoll" } };
    // A picture or video in a user's folder can become that folder's cover.
    if (!FileManager::isDirectoryStatic(file->parentDirectory()))
        entries.others.push_back("SetThumbnail");
    return entries;
}

std::shared_ptr<ActionSheet> ItemMenu::actionSheet(const MenuEntries& entries, std::weak_ptr<ActionSheetDelegate> delegate)
{
    // Tag 3 lets a shared delegate tell this sheet from the manage menu's sheet, which has tag 0.
    return MenuSheet::actionSheet(entries, kTag, std::move(delegate));
}

std::optional<std::string> ItemMenu::entryForTitle(const std::string& title)
{
    // Every key that entriesForItem can produce is listed in dispatchOrder; an entry added there
    // but not here would show but never dispatch.
    return MenuSheet::entryForTitle(title, dispatchOrder);
}
