/*
 * Builds the frame shared by the sliding sheets. loadView() makes the white root, and a subclass's
 * viewDidLoad calls buildSheet() to add the table and then the bar. The table pointer lives only
 * as long as the view, and reloadTable() does nothing while it is null.
 */
#include "Classes/CustomUI/SheetViewController.h"

#include "Classes/CustomUI/SheetToolbar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"

void SheetViewController::loadView()
{
    auto root = std::make_shared<View>(QRectF(0, 0, kWidth, kHeight));
    root->setBackgroundColor(Qt::white);
    setView(root);
}

void SheetViewController::buildSheet(const std::string& titleKey, BarButtonItem::Action cancelAction,
    BarButtonItem::Action doneAction, double rowHeight, bool scrollEnabled, unsigned tableAutoresizing)
{
    m_myTableView = std::make_shared<TableView>(
        QRectF(0, SheetToolbar::kHeight, kWidth, kHeight - SheetToolbar::kHeight), TableViewStyle::Plain);
    m_myTableView->setRowHeight(rowHeight);
    m_myTableView->setScrollEnabled(scrollEnabled);
    m_myTableView->setAutoresizingMask(tableAutoresizing);
    // The sheet itself, as a shared pointer, serves as both the table's data source and its
    // delegate.
    auto self = std::dynamic_pointer_cast<SheetViewController>(sharedController());
    m_myTableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_myTableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    view()->addSubview(m_myTableView);
    // The bar is added after the table, so it is drawn over it.
    view()->addSubview(SheetToolbar::make(titleKey, std::move(cancelAction), std::move(doneAction)));
}

void SheetViewController::viewDidUnload()
{
    ViewController::viewDidUnload();
    // The table is dropped along with the view, so myTableView() is null until buildSheet() runs
    // again.
    m_myTableView.reset();
}

void SheetViewController::reloadTable()
{
    if (m_myTableView)
        m_myTableView->reloadData();
}
