/*
 * Builds the folder row's three subviews once in the constructor and places them in layoutSubviews
 * from the content view's current bounds. setSubitemsCount keeps the badge hidden below one item
 * and redraws it only otherwise, while setNameStyle restyles the name field from a shared text
 * style.
 */
#include "Classes/CustomUI/DirectoryCell.h"

#include "Classes/Common/Utils.h"
#include "Classes/CustomUI/NumberWithBadge.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

namespace {
constexpr double kThumbnailSide = 40;
constexpr double kBadgeWidth = 60;
constexpr double kBadgeHeight = 30;
}

DirectoryCell::DirectoryCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
    m_imView = std::make_shared<ImageView>();
    m_txtName = std::make_shared<TextField>();
    m_txtName->setBorderStyle(TextBorderStyle::None);
    m_txtName->setBackgroundColor(Qt::transparent);
    m_txtName->setTextAlignment(TextAlignment::Left);
    m_txtName->setContentVerticalAlignment(ContentVerticalAlignment::Center);
    m_numberView = std::make_shared<NumberWithBadge>(QRectF());
    contentView()->addSubview(m_imView);
    contentView()->addSubview(m_txtName);
    contentView()->addSubview(m_numberView);
}

void DirectoryCell::setSubitemsCount(int count)
{
    m_subitemsCount = count;
    // A count of zero or less hides the badge without redrawing it, so the hidden badge keeps its
    // last drawn count.
    m_numberView->setHidden(count < 1);
    if (count >= 1)
        m_numberView->drawWithCount(count);
}

void DirectoryCell::setNameStyle(int style)
{
    const TextStyle parameters = Utils::getParametersForStyle(style);
    m_txtName->setFont(Font::named(parameters.fontName, parameters.fontSize));
    m_txtName->setTextColor(parameters.color);
    m_txtName->setTextAlignment(parameters.alignment);
    m_txtName->setBackgroundColor(Qt::transparent);
}

void DirectoryCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const QRectF content = contentView()->bounds();
    const double w = content.width();
    const double h = content.height();
    // The thumbnail is centred vertically: in a 60-point row its top is (60 − 40) / 2 = 10.
    m_imView->setFrame(QRectF(5, (h - kThumbnailSide) / 2, kThumbnailSide, kThumbnailSide));
    // In a 320-point row the name spans x 50 to 230, which leaves the right 90 points to the
    // badge.
    m_txtName->setFrame(QRectF(50, 0, w - 140, h));
    // The badge is centred as if it were 20 high but is 30 high: in a 60-point row it spans y 20
    // to 50 and x 250 to 310.
    m_numberView->setFrame(QRectF(w - 70, (h - 20) / 2, kBadgeWidth, kBadgeHeight));
}
