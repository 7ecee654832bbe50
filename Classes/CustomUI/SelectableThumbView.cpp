/*
 * Builds a tile's subviews once, in the constructor, choosing one of three layouts from the
 * entity's file type. The selection cover is added last so it lies above every layout.
 * refreshThumbnail later updates only the image and, for a video, the duration label.
 * setIsSelected only hides or shows the cover.
 */
#include "Classes/CustomUI/SelectableThumbView.h"

#include "Classes/Common/Constants.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/Utils.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

const QColor kBandColor = QColor::fromRgbF(0, 0, 0, 0.7f);

std::shared_ptr<ImageView> imageView(const QRectF& frame, const Image& image)
{
    auto view = std::make_shared<ImageView>(frame);
    view->setImage(image);
    return view;
}

}

SelectableThumbView::SelectableThumbView(const QRectF& frame, std::shared_ptr<BaseEntity> entity)
    : View(frame)
    , m_entity(std::move(entity))
{
    const double w = frame.width();
    const double h = frame.height();
    // A null entity gets an empty image here and an empty name below, through the third layout.
    const Image thumbnail = m_entity ? m_entity->getThumbnail() : Image();
    auto file = std::dynamic_pointer_cast<File>(m_entity);

    if (file && file->type() == FileTypeVideo) {
        m_thumbnailView = imageView(QRectF(0, 0, w, h), thumbnail);
        addSubview(m_thumbnailView);
        auto band = std::make_shared<View>(QRectF(0, h - kBandHeight, w, kBandHeight));
        band->setBackgroundColor(kBandColor);
        addSubview(band);
        // The icon sits 1 point below the band's top: in an 80-point tile the band starts at 62
        // and the icon at 63.
        addSubview(imageView(QRectF(5, h - 17, 16, 16), Image::named("camera.png")));
        // In an 80-wide tile the label spans x 22 to 75, and the duration is right-aligned within
        // it.
        m_lblTime = std::make_shared<Label>(QRectF(22, h - 15, w - 27, 12));
        m_lblTime->setBackgroundColor(Qt::transparent);
        m_lblTime->setTextColor(Qt::white);
        m_lblTime->setFont(Font::boldSystemFont(10));
        m_lblTime->setTextAlignment(TextAlignment::Right);
        m_lblTime->setText(Utils::timeStringWithDuration(file->duration()));
        addSubview(m_lblTime);
    } else if (file && file->type() == FileTypePicture) {
        m_thumbnailView = imageView(QRectF(0, 0, w, h), thumbnail);
        addSubview(m_thumbnailView);
    } else {
        // Non-files and other file types inset the image by 10 on each side, above the 20-point
        // name strip: an 80 × 80 tile gives a 60 × 60 image.
        m_thumbnailView = imageView(QRectF(10, 0, w - 20, h - kNameHeight), thumbnail);
        addSubview(m_thumbnailView);
        auto name = std::make_shared<Label>(QRectF(0, h - kNameHeight, w, kNameHeight));
        Utils::setTextStyle(2, name);
        name->setText(Utils::localizeName(m_entity ? m_entity->name() : std::string()));
        addSubview(name);
    }

    m_coverView = std::make_shared<View>(bounds());
    // The cover stretches with the tile, so it keeps covering the whole tile if the tile's size
    // changes.
    m_coverView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    auto overlay = imageView(m_coverView->bounds(), Image::named("Overlay.png"));
    // The overlay image keeps its size and stays pinned to the cover's top-right corner as the
    // cover resizes.
    overlay->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleBottomMargin);
    m_coverView->addSubview(overlay);
    addSubview(m_coverView);
    // A new tile starts unselected, which hides the cover.
    setIsSelected(false);
}

void SelectableThumbView::refreshThumbnail()
{
    m_thumbnailView->setImage(m_entity ? m_entity->getThumbnail() : Image());
    // Only video tiles have m_lblTime, so every other tile updates just its image.
    if (auto file = std::dynamic_pointer_cast<File>(m_entity); file && m_lblTime)
        m_lblTime->setText(Utils::timeStringWithDuration(file->duration()));
}

void SelectableThumbView::setIsSelected(bool selected)
{
    m_isSelected = selected;
    m_coverView->setHidden(!selected);
}
