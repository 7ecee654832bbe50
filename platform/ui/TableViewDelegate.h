/*
 * Declares the table's optional delegate hooks. Each default answers as if the delegate had no
 * opinion: heights are nullopt, views null, selection keeps the proposed row, editing uses Delete
 * with a "Delete" title and indentation, and a move keeps the proposed target.
 */
#pragma once

// What a table asks and tells about its rows. Everything is optional; a height answered with
// nullopt means "not answered" and the table's own default applies.

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

class TableView;
class View;

class TableViewDelegate : public ScrollViewDelegate {
public:
    // Row, header and footer heights: nullopt leaves the table's own default.
    virtual std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(TableView&, int) { return std::nullopt; }
    // A null view means no custom header or footer view.
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int) { return nullptr; }
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) { }

    // Answers the row to select instead, or nullopt to select nothing.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) { return indexPath; }
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) { }
    virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) { }
    virtual void accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath&) { }

    // Rows default to Delete, for which the cell draws the red minus control.
    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath&) { return TableViewCellEditingStyle::Delete; }
    // Supplies the confirmation button's title. Without a table, the cell falls back to the same
    // "Delete" text.
    virtual std::string titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, const IndexPath&) { return "Delete"; }
    virtual bool shouldIndentWhileEditingRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    virtual void willBeginEditingRowAtIndexPath(TableView&, const IndexPath&) { }
    virtual void didEndEditingRowAtIndexPath(TableView&, const IndexPath&) { }
    // Returning proposed lets a dragged row land where it was dropped; another path redirects the
    // move.
    virtual IndexPath targetIndexPathForMoveFromRowAtIndexPath(TableView&, const IndexPath&, const IndexPath& proposed) { return proposed; }
};
