/*
 * Builds a grid tile from stacked subviews, the thumbnail first and the tick overlay last, so the
 * overlay covers everything. The tick state is the overlay's visibility itself. toggleSelection
 * reports each change to the grid and takes back a tick that goes past the grid's limit.
 */
#include "Classes/CustomUI/ZKPAsset.h"

#include "Classes/Common/Utils.h"
#include "Classes/CustomUI/ZKPAssetTablePicker.h"

#include "platform/core/LocalizedStrings.h"
#include "platform/core/StringFormat.h"
#include "platform/media/Asset.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

ZKPAsset::ZKPAsset(const std::shared_ptr<Asset>& asset)
    : View(QRectF(0, 0, side, side))
    , m_asset(asset)
{
    auto thumbnail = std::make_shared<ImageView>(QRectF(0, 0, side, side));
    thumbnail->setContentMode(ContentMode::ScaleToFill);
    // A null asset gives an empty image and no video band.
    thumbnail->setImage(asset ? asset->thumbnail() : Image());
    addSubview(thumbnail);

    if (asset && asset->type() == AssetType::Video) {
        // The band covers the bottom 18 points of the 75-point tile, from y 57 to 75, with the
        // icon and the length inside it.
        auto band = std::make_shared<View>(QRectF(0, 57, side, 18));
        band->setBackgroundColor(Qt::black);
        band->setAlpha(0.7);
        addSubview(band);
        auto camera = std::make_shared<ImageView>(QRectF(5, 58, 16, 16));
        camera->setImage(Image::named("camera.png"));
        addSubview(camera);
        auto length = std::make_shared<Label>(QRectF(22, 60, 48, 12));
        length->setBackgroundColor(Qt::transparent);
        length->setTextColor(Qt::white);
        length->setFont(Font::boldSystemFont(10));
        length->setTextAlignment(TextAlignment::Right);
        // A video with no known duration shows a length of 0.
        length->setText(Utils::timeStringWithDuration(asset->duration().value_or(0)));
        addSubview(length);
    }

    m_overlayView = std::make_shared<ImageView>(QRectF(0, 0, side, side));
    m_overlayView->setImage(Image::named("Overlay.png"));
    m_overlayView->setHidden(true);
    addSubview(m_overlayView);
}

bool ZKPAsset::selected() const
{
    return !m_overlayView->isHidden();
}

void ZKPAsset::setSelected(bool selected)
{
    m_overlayView->setHidden(!selected);
}

void ZKPAsset::toggleSelection()
{
    // The tile flips first, so the grid's count already includes this tick when it is checked.
    setSelected(!selected());
    auto grid = parent();
    if (!grid)
        return;
    grid->selectionDidChange();
    // With the limit at N, ticking an N+1th tile shows the alert and unticks that tile. A tile
    // with no grid keeps its tick without any limit check.
    if (grid->totalSelectedAssets() > ZKPAssetTablePicker::MaxPickedAssets) {
        showAlertMessage(formatString(localizedString("MaximumReachedMsg"), ZKPAssetTablePicker::MaxPickedAssets),
            localizedString("MaximumReached"));
        setSelected(false);
    }
}
