#pragma once

// The browser's menus are action sheets whose entries are told apart by their localized
// titles only: a tapped title is compared with the text of each key in a fixed order and the
// first equal one decides. So the keys of one menu must localize to distinct texts.

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ActionSheet;
class ActionSheetDelegate;

struct MenuEntries {
    // The destructive entry's key, when the menu has one.
    std::optional<std::string> destructive;
    // The other entries' keys, in menu order.
    std::vector<std::string> others;
};

class MenuSheet {
public:
    // An action sheet of the entries, localized: no title, a "Cancel" button, black opaque.
    static std::shared_ptr<ActionSheet> actionSheet(const MenuEntries& entries, int tag, std::weak_ptr<ActionSheetDelegate> delegate);

    // The key of `dispatchOrder` whose localized text is `title`; nullopt for none.
    static std::optional<std::string> entryForTitle(const std::string& title, const std::vector<std::string>& dispatchOrder);
};
