/*
 * Lays out a folder-tree row from its level. The content moves kIndentation points further right
 * per level and runs expand button, then thumbnail, then name. The constructor builds the button
 * and overlay once, and layoutSubviews() positions them. setLevel() asks for a new layout, so a
 * reused row moves to its new depth.
 */
#include "Classes/CustomUI/TreeCell.h"

#include "Classes/CustomUI/TreeButton.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

#include <algorithm>

namespace {
constexpr double kThumbnailSide = 40;
constexpr double kButtonSide = 35;
// The name starts this far right of the row's indentation (button and thumbnail before it)
// and keeps this margin to the row's right edge; tree rows carry no badge, so the name has
// the rest of the row.
constexpr double kNameOffset = 80;
constexpr double kNameRightMargin = 8;
}

TreeCell::TreeCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : DirectoryCell(style, reuseIdentifier)
{
    m_treeButton = std::make_shared<TreeButton>();
    m_treeButton->setContentHorizontalAlignment(ContentHorizontalAlignment::Center);
    m_treeButton->setContentVerticalAlignment(ContentVerticalAlignment::Center);
    m_treeButton->setBackgroundColor(Qt::transparent);
    m_treeButton->setMinusNormalImage(Image::named("MinusNormal.png"));
    m_treeButton->setMinusHighlightedImage(Image::named("MinusHighlighted.png"));
    m_treeButton->setPlusNormalImage(Image::named("PlusNormal.png"));
    m_treeButton->setPlusHighlightedImage(Image::named("PlusHighlighted.png"));
    m_treeButton->setExpanded(false);
    m_overlayView = std::make_shared<ImageView>();
    m_overlayView->setImage(Image::named("Overlay.png"));
    contentView()->addSubview(m_treeButton);
    contentView()->addSubview(m_overlayView);
}

void TreeCell::setLevel(int level)
{
    m_level = level;
    // A reused cell may get a new level with no other layout change, so the layout is marked stale
    // here.
    setNeedsLayout();
}

void TreeCell::layoutSubviews()
{
    DirectoryCell::layoutSubviews();
    const QRectF content = contentView()->bounds();
    const double w = content.width();
    const double h = content.height();
    const double indent = m_level * kIndentation;
    imView()->setFrame(QRectF(indent + kButtonSide, (h - kThumbnailSide) / 2, kThumbnailSide, kThumbnailSide));
    // Example, level 2 in a 320-wide row: indent 40, button from 40 to 75, thumbnail from 75 to
    // 115, name from 120 and 320 - 40 - 80 - 8 = 192 wide. For deep levels the width stops at 0.
    txtName()->setFrame(QRectF(indent + kNameOffset, 0, std::max(0.0, w - indent - kNameOffset - kNameRightMargin), h));
    m_treeButton->setFrame(QRectF(indent, 5, kButtonSide, kButtonSide));
    // The overlay copies the thumbnail's frame, so this must come after imView() has been placed.
    m_overlayView->setFrame(imView()->frame());
}
