/*
 * Tests the state table behind the directory browser. It checks which left button, right button
 * and tools each state gets by folder depth and view mode, how the edit action moves between
 * states, and how a stored view mode code maps to the mode that is shown. The parameterized suite
 * runs one BarsCase per row, and PrintTo together with the name generator makes each row's name
 * the test name.
 */
#include "Classes/Common/DataModel/Directory.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/DirectoryManagerStateTable.h"

#include <gtest/gtest.h>

namespace {

using Items = std::vector<BrowserBarItem>;
const Items kBrowseTools { BrowserBarItem::ViewMode, BrowserBarItem::Sort, BrowserBarItem::Search, BrowserBarItem::Edit, BrowserBarItem::Vault };
const Items kSelectTools { BrowserBarItem::Email, BrowserBarItem::Move, BrowserBarItem::Trash };

// One row of the table: the inputs are state, atRoot and viewMode. The expected values are the
// left button (std::nullopt means none), the right button and the toolbar in order.
struct BarsCase {
    const char* name;
    int state;
    bool atRoot;
    int viewMode;
    std::optional<BrowserBarItem> left;
    BrowserBarItem right;
    Items toolbar;
};

// Test names and failure messages show the row name.
void PrintTo(const BarsCase& c, std::ostream* os) { *os << c.name; }

class BrowserBarsCases : public ::testing::TestWithParam<BarsCase> { };

TEST_P(BrowserBarsCases, showTheButtonsOfTheState)
{
    const BarsCase& c = GetParam();
    const BrowserBars bars = DirectoryManagerStateTable::barsFor(c.state, c.atRoot, c.viewMode);
    EXPECT_EQ(bars.left, c.left);
    EXPECT_EQ(bars.right, c.right);
    EXPECT_EQ(bars.toolbar, c.toolbar);
}

// Only browsing at the root gets Settings. Edit and Move share the Done button and the select
// tools, but over the list, or an unknown mode such as 7, there are no tools.
INSTANTIATE_TEST_SUITE_P(States, BrowserBarsCases,
    ::testing::Values(
        BarsCase { "browse_at_root", DirectoryManagerStateBrowse, true, ViewModeList, BrowserBarItem::Settings, BrowserBarItem::Manage, kBrowseTools },
        BarsCase { "browse_elsewhere", DirectoryManagerStateBrowse, false, ViewModeSmallThumbs, std::nullopt, BrowserBarItem::Manage, kBrowseTools },
        BarsCase { "select_small_grid_at_root", DirectoryManagerStateEdit, true, ViewModeSmallThumbs, std::nullopt, BrowserBarItem::Done, kSelectTools },
        BarsCase { "select_large_grid", DirectoryManagerStateEdit, false, ViewModeLargeThumbs, std::nullopt, BrowserBarItem::Done, kSelectTools },
        BarsCase { "select_list", DirectoryManagerStateEdit, false, ViewModeList, std::nullopt, BrowserBarItem::Done, {} },
        BarsCase { "move_keeps_the_select_bars", DirectoryManagerStateMove, false, ViewModeSmallThumbs, std::nullopt, BrowserBarItem::Done, kSelectTools },
        BarsCase { "unknown_view_mode_selects_as_the_list", DirectoryManagerStateEdit, false, 7, std::nullopt, BrowserBarItem::Done, {} }),
    [](const auto& info) { return std::string(info.param.name); });

// Edit toggles with Browse, and Move ends in Browse rather than Edit. Both Edit and Move count as
// selecting.
TEST(DirectoryManagerStateTable, editActionTogglesBrowsingAndEndsMoving)
{
    EXPECT_EQ(DirectoryManagerStateTable::stateAfterEditAction(DirectoryManagerStateBrowse), DirectoryManagerStateEdit);
    EXPECT_EQ(DirectoryManagerStateTable::stateAfterEditAction(DirectoryManagerStateEdit), DirectoryManagerStateBrowse);
    EXPECT_EQ(DirectoryManagerStateTable::stateAfterEditAction(DirectoryManagerStateMove), DirectoryManagerStateBrowse);
    EXPECT_FALSE(DirectoryManagerStateTable::isSelecting(DirectoryManagerStateBrowse));
    EXPECT_TRUE(DirectoryManagerStateTable::isSelecting(DirectoryManagerStateEdit));
    EXPECT_TRUE(DirectoryManagerStateTable::isSelecting(DirectoryManagerStateMove));
}

TEST(DirectoryManagerStateTable, storedViewModeOutsideTheKnownThreeShowsTheList)
{
    EXPECT_EQ(DirectoryManagerStateTable::shownViewMode(ViewModeSmallThumbs), ViewModeSmallThumbs);
    EXPECT_EQ(DirectoryManagerStateTable::shownViewMode(ViewModeLargeThumbs), ViewModeLargeThumbs);
    // The list code and every code outside the three known modes, negative or large, are shown as
    // the list.
    for (int code : { int(ViewModeList), -1, 3, 1000 })
        EXPECT_EQ(DirectoryManagerStateTable::shownViewMode(code), ViewModeList) << code;
}

} // namespace
