#pragma once

// The closing row of the settings, protection and instructions tables: the copyright line in
// small centred type on the table's own background, a row that cannot be selected.

#include "platform/ui/TableViewCell.h"

class TableView;

class CopyrightCell : public TableViewCell {
public:
    static constexpr const char* cellIdentifier = "CopyrightCell";
    static constexpr double kFontSize = 10;

    explicit CopyrightCell(const TableView& table);

    // A reused row of `table`, or a new one.
    static std::shared_ptr<TableViewCell> dequeue(TableView& table);
};
