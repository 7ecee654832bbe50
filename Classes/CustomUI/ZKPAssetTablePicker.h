#pragma once

// The grid of one album: 75-point tiles, four to a row, ticked and unticked by taps, at most
// MaxPickedAssets at a time; Transfer hands the ticked assets, in album order, up to the album
// list. The tiles are prepared in the background (thumbnails and lengths are slow to make)
// and made on the main thread; a grid that has gone away stops that preparation and is never
// reached by it.

#include "Classes/CustomUI/ZKPTableViewController.h"

#include <memory>
#include <vector>

class AssetsGroup;
class BarButtonItem;
class Timer;
class ZKPAlbumPickerController;
class ZKPAsset;

class ZKPAssetTablePicker : public ZKPTableViewController {
public:
    static constexpr int MaxPickedAssets = 50;
    static constexpr int tilesPerRow = 4;
    static constexpr double rowHeight = 79;
    // The grid shows what is ready this long after it opened, before the album is complete.
    static constexpr double firstReloadDelay = 0.5;

    ~ZKPAssetTablePicker() override;

    std::shared_ptr<AssetsGroup> assetGroup() const { return m_assetGroup.lock(); }
    void setAssetGroup(const std::weak_ptr<AssetsGroup>& group) { m_assetGroup = group; }
    const std::vector<std::shared_ptr<ZKPAsset>>& zkpAssets() const { return m_zkpAssets; }
    std::shared_ptr<ZKPAlbumPickerController> parent() const { return m_parent.lock(); }
    void setParent(const std::weak_ptr<ZKPAlbumPickerController>& parent) { m_parent = parent; }
    std::shared_ptr<BarButtonItem> transferButtonItem() const { return m_transferButtonItem; }

    void transferAction();
    int totalSelectedAssets() const;
    std::vector<std::shared_ptr<ZKPAsset>> assetsForIndexPath(const IndexPath& indexPath) const;
    // A tile was ticked or unticked.
    void selectionDidChange();
    // The title's key once the album is shown: what its tiles are, photos, videos or both.
    const char* pickTitleKey() const;

    void viewDidLoad() override;

    int numberOfRowsInSection(TableView&, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) override { return rowHeight; }

private:
    std::shared_ptr<ZKPAssetTablePicker> self();
    void preparePhotos();
    void reloadData();

    std::weak_ptr<AssetsGroup> m_assetGroup;
    std::vector<std::shared_ptr<ZKPAsset>> m_zkpAssets;
    std::weak_ptr<ZKPAlbumPickerController> m_parent;
    std::shared_ptr<BarButtonItem> m_transferButtonItem;
    std::shared_ptr<Timer> m_firstReload;
};
