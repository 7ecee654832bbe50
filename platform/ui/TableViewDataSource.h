#pragma once

// Where a table gets its rows. Sections default to one. The table offers swipe-to-delete only
// to a data source that commits edits, and reorder handles only to one that moves rows: such
// a data source says so with respondsTo…().
//
// commitEditingStyle and moveRowAtIndexPath may change the data and reload or update the
// table from inside the call.

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>
#include <vector>

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath& indexPath) = 0;
    virtual std::string titleForHeaderInSection(TableView&, int) { return {}; }
    virtual std::string titleForFooterInSection(TableView&, int) { return {}; }
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView&) { return {}; }
    virtual int sectionForSectionIndexTitle(TableView&, const std::string&, int index) { return index; }

    virtual bool canEditRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    virtual bool respondsToCommitEditingStyle() const { return false; }
    virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) { }
    virtual bool canMoveRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    virtual bool respondsToMoveRowAtIndexPath() const { return false; }
    virtual void moveRowAtIndexPath(TableView&, const IndexPath&, const IndexPath&) { }
};
