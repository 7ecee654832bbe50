/*
 * Builds the name field from the content view's bounds inset by the margins: a 320×44 content view
 * gives a 300×34 field at (10, 5), resizing with it.
 */
#include "Classes/TouchSequence/TouchSequenceCell.h"

#include "platform/ui/TextField.h"

TouchSequenceCell::TouchSequenceCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier)
{
    auto content = contentView();
    m_txtName = std::make_shared<TextField>(
        content->bounds().adjusted(kHorizontalMargin, kVerticalMargin, -kHorizontalMargin, -kVerticalMargin));
    m_txtName->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    content->addSubview(m_txtName);
}
