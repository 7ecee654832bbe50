#pragma once

// The vault browser's states and the bar buttons each one shows. Browsing offers the five
// browse tools; selecting (and moving, which only records that the move sheet was opened)
// offers Done and, over a thumbnail grid, the e-mail, move and trash tools. The list edits
// its rows in place while selecting, so none of those tools apply to it and its toolbar is
// empty. Only the vault root has the Settings button, and only while browsing.

#include <optional>
#include <vector>

enum DirectoryManagerState {
    DirectoryManagerStateBrowse = 0,
    DirectoryManagerStateEdit = 1,
    DirectoryManagerStateMove = 2,
};

enum class BrowserBarItem {
    Settings,
    Manage,
    Done,
    ViewMode,
    Sort,
    Search,
    Edit,
    Vault,
    Email,
    Move,
    Trash,
};

struct BrowserBars {
    std::optional<BrowserBarItem> left;
    BrowserBarItem right { BrowserBarItem::Manage };
    // Left to right; the screen puts flexible spaces between them.
    std::vector<BrowserBarItem> toolbar;
};

class DirectoryManagerStateTable {
public:
    // The finger and Done buttons: browsing starts selecting; selecting or moving ends it.
    static int stateAfterEditAction(int state) { return state == DirectoryManagerStateBrowse ? DirectoryManagerStateEdit : DirectoryManagerStateBrowse; }
    // Whether the content control is in its edit mode: in every state but browsing.
    static bool isSelecting(int state) { return state != DirectoryManagerStateBrowse; }
    // The content control for a folder's view-mode code, as a view-mode code: a stored code
    // outside the known three shows the list rather than nothing.
    static int shownViewMode(int viewMode);

    static BrowserBars barsFor(int state, bool atRoot, int viewMode);
};
