#pragma once

// The picker's screens are tables: the view is a plain table filling the screen, with the
// screen as its data source and delegate.

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>

class TableView;

class ZKPTableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    // Null until the view is loaded.
    std::shared_ptr<TableView> tableView() const;

    void loadView() override;
};
