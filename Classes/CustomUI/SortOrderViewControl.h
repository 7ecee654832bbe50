#pragma once

// The sheet in which the user picks a folder's sort order: four rows (manual, by file type,
// by date, alphabetical), the selected one highlighted and, except for manual, carrying an
// up/down toggle for its direction. Done answers the sort-order code of the selected row and
// direction, Cancel answers nothing. Directions chosen with the toggles stay in the sheet
// between showings; setCurrentDirOrder() overwrites only the direction of its own row.

#include "Classes/CustomUI/SheetViewController.h"
#include "Classes/CustomUI/SortItem.h"

#include <vector>

class SortButton;
class SortOrderViewControlDelegate;

class SortOrderViewControl : public SheetViewController {
public:
    // Rows of the sheet, top to bottom.
    enum Row { RowManual = 0, RowFileType = 1, RowDate = 2, RowAlphabetical = 3 };
    static constexpr double kRowHeight = 47;

    SortOrderViewControl();

    std::shared_ptr<SortOrderViewControlDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<SortOrderViewControlDelegate> delegate) { m_delegate = std::move(delegate); }

    // Selects the row of the code and sets that row's direction; manual changes no direction,
    // an unknown code changes nothing.
    void setCurrentDirOrder(int code);
    int selected() const { return m_selected; }
    const std::vector<SortItem>& types() const { return m_types; }

    void doneAction();
    void cancelAction();
    void buttonAction(SortButton& button);

    // The code of a row in a direction.
    static int codeForRow(int row, bool ascending);

    void viewDidLoad() override;

    // TableViewDataSource / TableViewDelegate
    int numberOfRowsInSection(TableView&, int) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    void willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override;

private:
    std::weak_ptr<SortOrderViewControlDelegate> m_delegate;
    std::vector<SortItem> m_types;
    int m_selected { RowDate };
};
