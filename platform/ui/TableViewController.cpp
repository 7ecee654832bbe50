/*
 * Makes a full-screen, resizable table the controller's view, with the controller as both its data
 * source and delegate. The first appearance loads the rows; each appearance clears any leftover
 * selection.
 */
#include "platform/ui/TableViewController.h"

#include "platform/ui/Screen.h"

TableViewController::TableViewController(TableViewStyle style)
    : m_style(style)
{
}

std::shared_ptr<TableView> TableViewController::tableView() { return std::dynamic_pointer_cast<TableView>(view()); }

void TableViewController::loadView()
{
    auto table = std::make_shared<TableView>(Screen::applicationFrame(), m_style);
    table->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // The casts turn one shared owner into pointers to the data-source and delegate bases.
    auto self = std::static_pointer_cast<TableViewController>(sharedController());
    table->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    setView(table);
}

void TableViewController::viewWillAppear(bool animated)
{
    auto table = tableView();
    // Only the first appearance reloads; later ones keep what the table shows.
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        table->reloadData();
    }
    if (m_clearsSelection)
        if (auto selected = table->indexPathForSelectedRow())
            table->deselectRowAtIndexPath(*selected, animated);
}

void TableViewController::setEditing(bool editing, bool animated)
{
    ViewController::setEditing(editing, animated);
    // Forwards editing mode to the table after the base controller records it.
    tableView()->setEditing(editing, animated);
}
