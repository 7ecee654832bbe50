/*
 * Builds a sort row's name label and direction toggle once in the constructor, then places them on
 * each layout from the content view's current size.
 */
#include "Classes/CustomUI/SortCell.h"

#include "Classes/Common/Utils.h"
#include "Classes/CustomUI/SortButton.h"
#include "platform/ui/Label.h"

namespace {
constexpr double kToggleSide = 40;
}

SortCell::SortCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
    m_lblName = std::make_shared<Label>();
    Utils::setTextStyle(0, m_lblName);
    m_sortButton = std::make_shared<SortButton>();
    m_sortButton->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    m_sortButton->setContentVerticalAlignment(ContentVerticalAlignment::Top);
    m_sortButton->setBackgroundColor(Qt::transparent);
    m_sortButton->setUpImage(Image::named("Up.png"));
    m_sortButton->setDownImage(Image::named("Down.png"));
    contentView()->addSubview(m_lblName);
    contentView()->addSubview(m_sortButton);
}

void SortCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const QRectF content = contentView()->bounds();
    const double w = content.width();
    const double h = content.height();
    // The label starts at x 20 and leaves 140 points on the right; in a 320-wide row it is 180
    // points wide.
    m_lblName->setFrame(QRectF(20, 0, w - 140, h));
    // The toggle sits 50 points from the right edge, centred vertically: in a 47-point row its top
    // is at (47 - 40) / 2 = 3.5.
    m_sortButton->setFrame(QRectF(w - 50, (h - kToggleSide) / 2, kToggleSide, kToggleSide));
}
