/*
 * Builds the view-mode row: the constructor puts an image view and a styled name label into the
 * content view, and each layout pass places both inside the content view's current bounds.
 */
#include "Classes/CustomUI/ViewModeCell.h"

#include "Classes/Common/Utils.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {
constexpr double kImageSide = 60;
}

ViewModeCell::ViewModeCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
    m_imView = std::make_shared<ImageView>();
    m_lblName = std::make_shared<Label>();
    Utils::setTextStyle(0, m_lblName);
    contentView()->addSubview(m_imView);
    contentView()->addSubview(m_lblName);
}

void ViewModeCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const QRectF content = contentView()->bounds();
    // The 60-point image is centred vertically 5 points from the left; on a 62-point row it sits
    // at y 1. The label starts at x 80, leaves 4 points on the right and fills the full height.
    m_imView->setFrame(QRectF(5, (content.height() - kImageSide) / 2, kImageSide, kImageSide));
    m_lblName->setFrame(QRectF(80, 0, content.width() - 84, content.height()));
}
