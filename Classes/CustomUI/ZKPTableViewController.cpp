/*
 * Builds the plain table that each picker screen uses as its view, and hands it back through
 * tableView.
 */
#include "Classes/CustomUI/ZKPTableViewController.h"

#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"

std::shared_ptr<TableView> ZKPTableViewController::tableView() const
{
    // Null before loading, and also if the view is not a table.
    return std::dynamic_pointer_cast<TableView>(viewIfLoaded());
}

void ZKPTableViewController::loadView()
{
    // The controller's shared handle, so the table can keep it as both data source and delegate.
    auto self = std::static_pointer_cast<ZKPTableViewController>(sharedController());
    auto table = std::make_shared<TableView>(Screen::applicationFrame(), TableViewStyle::Plain);
    table->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    table->setDataSource(self);
    table->setDelegate(self);
    setView(table);
}
