#pragma once

// A row of the tap-code list: one text field with the sequence's name, filling the content
// view less a 10-point margin left and right and 5 points top and bottom. The list decides
// when the name can be typed into.

#include "platform/ui/TableViewCell.h"

#include <memory>

class TextField;

class TouchSequenceCell : public TableViewCell {
public:
    static constexpr double kHorizontalMargin = 10;
    static constexpr double kVerticalMargin = 5;

    explicit TouchSequenceCell(const std::string& reuseIdentifier);

    const std::shared_ptr<TextField>& txtName() const { return m_txtName; }

private:
    std::shared_ptr<TextField> m_txtName;
};
