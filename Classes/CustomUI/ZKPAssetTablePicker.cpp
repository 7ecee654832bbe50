/*
 * Shows one album as a grid. viewDidLoad sets up Transfer, starts preparePhotos and arms a
 * one-shot reload. preparePhotos walks the group on a background queue and posts each asset to the
 * main loop, where a tile is made and appended to m_zkpAssets; it then posts a final reload and
 * title. assetsForIndexPath cuts rows of tilesPerRow tiles from m_zkpAssets. Ticks live in the
 * tiles, totalSelectedAssets counts them, and Transfer sends the ticked assets to the album
 * screen.
 */
#include "Classes/CustomUI/ZKPAssetTablePicker.h"

#include "Classes/CustomUI/ZKPAlbumPickerController.h"
#include "Classes/CustomUI/ZKPAsset.h"
#include "Classes/CustomUI/ZKPAssetCell.h"

#include "platform/core/LocalizedStrings.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/media/AssetsGroup.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

#include <algorithm>

namespace {

constexpr const char* cellIdentifier = "Cell";

}

ZKPAssetTablePicker::~ZKPAssetTablePicker()
{
    // The pending reload is stopped along with the grid; its callback holds only a weak pointer.
    if (m_firstReload)
        m_firstReload->invalidate();
}

std::shared_ptr<ZKPAssetTablePicker> ZKPAssetTablePicker::self()
{
    return std::static_pointer_cast<ZKPAssetTablePicker>(sharedController());
}

void ZKPAssetTablePicker::viewDidLoad()
{
    auto table = tableView();
    table->setSeparatorColor(Qt::transparent);
    // Rows themselves cannot be selected; taps reach the tiles through their own recognizers.
    table->setAllowsSelection(false);
    m_zkpAssets.clear();
    std::weak_ptr<ZKPAssetTablePicker> weakSelf = self();
    m_transferButtonItem = std::make_shared<BarButtonItem>(localizedString("Transfer"), BarButtonItemStyle::Plain, [weakSelf](BarButtonItem&) {
        if (auto strong = weakSelf.lock())
            strong->transferAction();
    });
    navigationItem()->setRightBarButtonItem(m_transferButtonItem);
    setTitle(localizedString("Loading"));
    preparePhotos();
    // Reloads once after firstReloadDelay, showing whatever tiles have arrived by then, before the
    // enumeration ends.
    m_firstReload = Timer::singleShot(firstReloadDelay, [weakSelf] {
        if (auto strong = weakSelf.lock())
            strong->reloadData();
    });
}

void ZKPAssetTablePicker::preparePhotos()
{
    auto group = assetGroup();
    // Without a group, no tiles are made and the title stays Loading.
    if (!group)
        return;
    std::weak_ptr<ZKPAssetTablePicker> weakSelf = self();
    // Only the asset work runs here. Tiles are views: they are made, listed and shown on the
    // main thread, and only while the grid is still there.
    dispatchBackground([group, weakSelf] {
        group->enumerateAssetsUsingBlock([&](const std::shared_ptr<Asset>& asset, int, bool& stop) {
            // Once the grid is gone, stop ends the enumeration and no more tiles are posted.
            if (weakSelf.expired()) {
                stop = true;
                return;
            }
            if (!asset)
                return;
            // The slow parts, made now so that the tile finds them ready.
            asset->thumbnail();
            asset->duration();
            // m_zkpAssets is touched only inside these main-loop posts. The final reload and title
            // are posted after the last tile's post.
            dispatchAsyncMain([weakSelf, asset] {
                auto grid = weakSelf.lock();
                if (!grid)
                    return;
                auto tile = std::make_shared<ZKPAsset>(asset);
                tile->setParent(grid);
                grid->m_zkpAssets.push_back(tile);
            });
        });
        dispatchAsyncMain([weakSelf] {
            if (auto grid = weakSelf.lock()) {
                grid->reloadData();
                grid->setTitle(localizedString(grid->pickTitleKey()));
            }
        });
    });
}

const char* ZKPAssetTablePicker::pickTitleKey() const
{
    // An album whose tiles hold 3 photos and 1 video gives PickPhotosAndVideos; photos alone give
    // PickPhotos.
    bool photos = false;
    bool videos = false;
    for (const auto& tile : m_zkpAssets) {
        auto asset = tile->asset();
        photos = photos || (asset && asset->type() == AssetType::Photo);
        videos = videos || (asset && asset->type() == AssetType::Video);
    }
    // An album the filter left empty still says what it would offer.
    if (!photos && !videos) {
        auto group = assetGroup();
        // With no tiles, an AllVideos filter gives PickVideos; any other filter, or no group at
        // all, gives PickPhotos.
        videos = group && group->assetsFilter() == AssetsFilter::AllVideos;
        photos = !videos;
    }
    if (photos && videos)
        return "PickPhotosAndVideos";
    return videos ? "PickVideos" : "PickPhotos";
}

void ZKPAssetTablePicker::reloadData()
{
    if (auto table = tableView())
        table->reloadData();
}

int ZKPAssetTablePicker::totalSelectedAssets() const
{
    // Counts every tile in the album, not only those in visible rows; ZKPAsset::toggleSelection
    // checks this count against the limit.
    return int(std::count_if(m_zkpAssets.begin(), m_zkpAssets.end(), [](const auto& tile) { return tile->selected(); }));
}

void ZKPAssetTablePicker::selectionDidChange()
{
    if (m_transferButtonItem)
        m_transferButtonItem->setEnabled(totalSelectedAssets() > 0);
}

void ZKPAssetTablePicker::transferAction()
{
    std::vector<std::shared_ptr<Asset>> selected;
    for (const auto& tile : m_zkpAssets) {
        // The ticked assets go in grid order; with none ticked, an empty list is still sent.
        if (tile->selected())
            selected.push_back(tile->asset());
    }
    if (auto albums = parent())
        albums->selectedAssets(selected);
}

std::vector<std::shared_ptr<ZKPAsset>> ZKPAssetTablePicker::assetsForIndexPath(const IndexPath& indexPath) const
{
    // With four tiles per row and 10 tiles, row 2 spans tiles 8 and 9, because last is capped at
    // the size. A negative row, or one past the end, gives an empty row.
    size_t first = size_t(indexPath.row) * tilesPerRow;
    if (indexPath.row < 0 || first >= m_zkpAssets.size())
        return {};
    size_t last = std::min(first + tilesPerRow, m_zkpAssets.size());
    return { m_zkpAssets.begin() + long(first), m_zkpAssets.begin() + long(last) };
}

int ZKPAssetTablePicker::numberOfRowsInSection(TableView&, int)
{
    // Rounds up: 10 tiles at four per row make 3 rows.
    return int((m_zkpAssets.size() + tilesPerRow - 1) / tilesPerRow);
}

std::shared_ptr<TableViewCell> ZKPAssetTablePicker::cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    auto tiles = assetsForIndexPath(indexPath);
    // A reused cell gives up its old tiles through setAssets. Only a new cell needs its selection
    // style set, and a dequeued cell of any other class counts as none.
    if (auto reused = std::dynamic_pointer_cast<ZKPAssetCell>(tableView.dequeueReusableCellWithIdentifier(cellIdentifier))) {
        reused->setAssets(tiles);
        return reused;
    }
    auto cell = std::make_shared<ZKPAssetCell>(tiles, cellIdentifier);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    return cell;
}
