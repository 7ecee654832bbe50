/*
 * Shows one row's tiles. setAssets detaches the previous tiles that are still inside this cell and
 * asks for layout. layoutSubviews places each tile that has an asset, 79 points apart, gives it a
 * tap recognizer on first layout and adds it to the cell.
 */
#include "Classes/CustomUI/ZKPAssetCell.h"

#include "Classes/CustomUI/ZKPAsset.h"

#include "platform/ui/GestureRecognizer.h"

ZKPAssetCell::ZKPAssetCell(const std::vector<std::shared_ptr<ZKPAsset>>& assets, const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier)
    , m_rowAssets(assets)
{
}

void ZKPAssetCell::setAssets(const std::vector<std::shared_ptr<ZKPAsset>>& assets)
{
    for (const auto& tile : m_rowAssets) {
        // A tile may already sit in another cell after reuse; removing it from there would empty
        // that row.
        if (tile->superviewPointer() == this)
            tile->removeFromSuperview();
    }
    m_rowAssets = assets;
    setNeedsLayout();
}

void ZKPAssetCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    double x = firstTileX;
    for (const auto& tile : m_rowAssets) {
        // A tile without an asset is skipped and leaves no gap, because x moves on only for placed
        // tiles.
        if (!tile->asset())
            continue;
        tile->setFrame(QRectF(x, tileTop, ZKPAsset::side, ZKPAsset::side));
        // Rows are laid out again and again; a tile gets its one tap recognizer once.
        if (tile->gestureRecognizers().empty()) {
            // The recognizer captures the tile weakly, so the tile does not keep itself alive
            // through its own recognizer.
            std::weak_ptr<ZKPAsset> weakTile = std::static_pointer_cast<ZKPAsset>(tile->shared_from_this());
            tile->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weakTile](GestureRecognizer&) {
                if (auto strong = weakTile.lock())
                    strong->toggleSelection();
            }));
        }
        // A tile is added only when it is not already in this cell, so repeated layouts do not
        // re-add it.
        if (tile->superviewPointer() != this)
            addSubview(tile);
        x += tileStep;
    }
}
