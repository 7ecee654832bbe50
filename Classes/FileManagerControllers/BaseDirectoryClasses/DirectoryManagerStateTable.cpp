/*
 * Picks the bar buttons for a browser state, treating a stored view-mode code outside the known
 * three as the list.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/DirectoryManagerStateTable.h"

#include "Classes/Common/DataModel/Directory.h"

int DirectoryManagerStateTable::shownViewMode(int viewMode)
{
    switch (viewMode) {
    case ViewModeSmallThumbs:
    case ViewModeLargeThumbs:
        return viewMode;
    default:
        return ViewModeList;
    }
}

BrowserBars DirectoryManagerStateTable::barsFor(int state, bool atRoot, int viewMode)
{
    BrowserBars bars;
    if (!isSelecting(state)) {
        if (atRoot)
            bars.left = BrowserBarItem::Settings;
        bars.right = BrowserBarItem::Manage;
        bars.toolbar = { BrowserBarItem::ViewMode, BrowserBarItem::Sort, BrowserBarItem::Search, BrowserBarItem::Edit, BrowserBarItem::Vault };
        return bars;
    }
    bars.right = BrowserBarItem::Done;
    // A grid gets the three select tools while selecting or moving; with view mode 7,
    // shownViewMode returns the list and the toolbar stays empty.
    if (shownViewMode(viewMode) != ViewModeList)
        bars.toolbar = { BrowserBarItem::Email, BrowserBarItem::Move, BrowserBarItem::Trash };
    return bars;
}
