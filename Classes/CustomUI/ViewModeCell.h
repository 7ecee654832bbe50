#pragma once

// A row of the view-mode sheet: the mode's picture and name.

#include "platform/ui/TableViewCell.h"

class ImageView;
class Label;

class ViewModeCell : public TableViewCell {
public:
    ViewModeCell(TableViewCellStyle style, const std::string& reuseIdentifier);

    const std::shared_ptr<ImageView>& imView() const { return m_imView; }
    const std::shared_ptr<Label>& lblName() const { return m_lblName; }

    void layoutSubviews() override;

private:
    std::shared_ptr<ImageView> m_imView;
    std::shared_ptr<Label> m_lblName;
};
