#pragma once

// The vault browser's item menu, opened by holding an item (or its list row's accessory
// button): the entries an item offers, decided by its kind and whether its folder is fixed,
// and for a tapped button the entry it stands for (see MenuSheet). Fixed folders have no
// item menu.

#include "Classes/FileManagerControllers/BaseDirectoryClasses/MenuSheet.h"

#include <memory>

class BaseEntity;

class ItemMenu {
public:
    // The tag of the item menu's action sheet (the manage menu has 0).
    static constexpr int kTag = 3;

    // nullopt for an item that has no menu (a fixed folder, nothing).
    static std::optional<MenuEntries> entriesForItem(const std::shared_ptr<BaseEntity>& item);
    static std::shared_ptr<ActionSheet> actionSheet(const MenuEntries& entries, std::weak_ptr<ActionSheetDelegate> delegate);
    static std::optional<std::string> entryForTitle(const std::string& title);
};
