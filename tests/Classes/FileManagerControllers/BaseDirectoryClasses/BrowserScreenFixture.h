#pragma once

// The vault browser as the application shows it (BrowserTest), for tests of the screens it
// opens: items are opened by tapping their list rows in the browser on top.

#include "tests/Classes/FileManagerControllers/BaseDirectoryClasses/BrowserTestFixture.h"

#include "Classes/CustomUI/DMListControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <algorithm>
#include <memory>

class BrowserScreenTest : public BrowserTest {
protected:
    using BrowserTest::tapItem;

    std::shared_ptr<DirectoryManagerController> topBrowser() const
    {
        return std::dynamic_pointer_cast<DirectoryManagerController>(navigation->topViewController());
    }

    // Taps the list row of an item of the browser on top, then lets the push finish.
    void tapItem(const std::shared_ptr<BaseEntity>& item)
    {
        auto browser = topBrowser();
        ASSERT_TRUE(browser) << "no browser on top";
        const auto& rows = browser->filteredItems();
        auto at = std::find(rows.begin(), rows.end(), item);
        ASSERT_NE(at, rows.end()) << item->name() << " is not listed";
        const auto row = IndexPath::forRow(int(at - rows.begin()), 0);
        auto table = browser->listControl()->tblContent();
        table->scrollToRowAtIndexPath(row, TableViewScrollPosition::Middle, false);
        driver().runPending();
        auto cell = table->cellForRowAtIndexPath(row);
        ASSERT_TRUE(cell) << item->name();
        driver().tap(*cell);
        driver().advance(1.0);
    }

    // From the root, into the folder, to the item.
    void openFromRoot(const std::shared_ptr<Directory>& folder, const std::shared_ptr<BaseEntity>& item)
    {
        showRoot();
        tapItem(folder);
        tapItem(item);
    }

    template<typename Screen>
    std::shared_ptr<Screen> top() const
    {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }
};
