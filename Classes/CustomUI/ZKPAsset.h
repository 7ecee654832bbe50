#pragma once

// One tile of the picker's grid: the asset's thumbnail, for a video a dark band with the
// camera icon and the length, and the tick overlay, which shows exactly while the tile is
// ticked.

#include "platform/ui/View.h"

#include <memory>

class Asset;
class ImageView;
class ZKPAssetTablePicker;

class ZKPAsset : public View {
public:
    static constexpr double side = 75;

    explicit ZKPAsset(const std::shared_ptr<Asset>& asset);

    const std::shared_ptr<Asset>& asset() const { return m_asset; }
    const std::shared_ptr<ImageView>& overlayView() const { return m_overlayView; }
    std::shared_ptr<ZKPAssetTablePicker> parent() const { return m_parent.lock(); }
    void setParent(const std::weak_ptr<ZKPAssetTablePicker>& parent) { m_parent = parent; }

    bool selected() const;
    void setSelected(bool selected);
    // A tap: ticks or unticks, within the grid's limit.
    void toggleSelection();

private:
    std::shared_ptr<Asset> m_asset;
    std::shared_ptr<ImageView> m_overlayView;
    std::weak_ptr<ZKPAssetTablePicker> m_parent;
};
