/*
 * Checks each sheet's popover size without loading its view: three sheets ask for 320 by 230, the
 * time-out picker for 320 by 224, and a plain view controller for 320 by 1100. The isViewLoaded
 * check shows that asking for the size never builds the view.
 */
#include "Classes/CustomUI/SortOrderViewControl.h"
#include "Classes/CustomUI/TreeListViewControl.h"
#include "Classes/CustomUI/ViewModeViewControl.h"
#include "Classes/Settings/TimeoutViewController.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The sheets say what they would need in a popover before their views are ever made.
TEST(SheetPopoverSizeTest, eachSheetNamesItsPopoverSize)
{
    struct Case {
        const char* sheet;
        std::function<std::shared_ptr<ViewController>()> make;
        QSizeF size;
    };
    const Case cases[] = {
        { "time-out picker", [] { return std::make_shared<TimeoutViewController>(); }, QSizeF(320, 224) },
        { "sort order", [] { return std::make_shared<SortOrderViewControl>(); }, QSizeF(320, 230) },
        { "folder tree", [] { return std::make_shared<TreeListViewControl>(); }, QSizeF(320, 230) },
        { "view mode", [] { return std::make_shared<ViewModeViewControl>(); }, QSizeF(320, 230) },
        { "any other screen", [] { return std::make_shared<ViewController>(); }, QSizeF(320, 1100) },
    };
    for (const auto& c : cases) {
        auto sheet = c.make();
        EXPECT_EQ(sheet->contentSizeForViewInPopover(), c.size) << c.sheet;
        // Asking for the popover size must not load the view.
        EXPECT_FALSE(sheet->isViewLoaded()) << c.sheet;
    }
}

}
