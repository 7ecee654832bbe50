#pragma once

// A row of the sort-order sheet: the sort's name and, on the selected row, its direction
// toggle.

#include "platform/ui/TableViewCell.h"

class Label;
class SortButton;

class SortCell : public TableViewCell {
public:
    SortCell(TableViewCellStyle style, const std::string& reuseIdentifier);

    const std::shared_ptr<Label>& lblName() const { return m_lblName; }
    const std::shared_ptr<SortButton>& sortButton() const { return m_sortButton; }

    void layoutSubviews() override;

private:
    std::shared_ptr<Label> m_lblName;
    std::shared_ptr<SortButton> m_sortButton;
};
