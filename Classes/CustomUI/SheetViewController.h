#pragma once

// The base of the browser's sliding sheets (sort order, view mode, folder tree): a white
// 320 x 230 view with the sheet's black bar on top and one plain table of rows below it, the
// sheet being the table's data source and delegate. The browser resizes the view to
// 320 x 460 when it slides it in; the table grows with it.
//
// A memory warning while the sheet is off screen lets its view and table go; what the sheet
// knows (its delegate, its rows' data) stays, and the view is built again on the next showing.

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

class TableView;

class SheetViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 230;

    SheetViewController() { setContentSizeForViewInPopover(QSizeF(kWidth, kHeight)); }

    // Null while the view is not loaded.
    const std::shared_ptr<TableView>& myTableView() const { return m_myTableView; }

    void loadView() override;
    void viewDidUnload() override;

protected:
    // Builds the bar and the table; for viewDidLoad.
    void buildSheet(const std::string& titleKey, BarButtonItem::Action cancelAction, BarButtonItem::Action doneAction,
        double rowHeight, bool scrollEnabled, unsigned tableAutoresizing);
    // A bar action that calls a member of the sheet while the sheet exists.
    template<typename Sheet>
    BarButtonItem::Action sheetAction(void (Sheet::*action)())
    {
        std::weak_ptr<Sheet> weakSheet = std::static_pointer_cast<Sheet>(sharedController());
        return [weakSheet, action](BarButtonItem&) {
            if (auto sheet = weakSheet.lock())
                ((*sheet).*action)();
        };
    }
    void reloadTable();

private:
    std::shared_ptr<TableView> m_myTableView;
};
