/*
 * Shared by both menus: keys are localized into the buttons of a titleless action sheet with a
 * "Cancel" button, and a tapped title is mapped back by comparing it against the same localized
 * texts.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/MenuSheet.h"

#include "platform/core/LocalizedStrings.h"
#include "platform/ui/ActionSheet.h"

std::shared_ptr<ActionSheet> MenuSheet::actionSheet(const MenuEntries& entries, int tag, std::weak_ptr<ActionSheetDelegate> delegate)
{
    std::vector<std::string> titles;
    // Button order follows entries.others.
    for (const auto& key : entries.others)
        titles.push_back(localizedString(key));
    std::optional<std::string> destructive;
    if (entries.destructive)
        destructive = localizedString(*entries.destructive);
    // The destructive button is passed only when entries.destructive is set; otherwise nullopt
    // goes through.
    auto sheet = std::make_shared<ActionSheet>(std::string(), std::move(delegate), localizedString("Cancel"), destructive, titles);
    sheet->setActionSheetStyle(ActionSheetStyle::BlackOpaque);
    sheet->setTag(tag);
    return sheet;
}

std::optional<std::string> MenuSheet::entryForTitle(const std::string& title, const std::vector<std::string>& dispatchOrder)
{
    // The first key in the given order whose text matches wins; a title matching none, such as
    // Cancel unless listed, answers nullopt.
    for (const auto& key : dispatchOrder) {
        if (title == localizedString(key))
            return key;
    }
    return std::nullopt;
}
