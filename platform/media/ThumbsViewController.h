#pragma once

// The photo browser's thumbnail grid: every picture of a photo source as a small square tile,
// four to a portrait row, titled with the source's title. Tiles show the smallest version the
// picture offers, reduced as it is decoded in the background and kept in the shared image
// cache. A tap on a tile reports the picture to the delegate.

#include "platform/media/ThumbsViewControllerDelegate.h"
#include "platform/ui/GridViewDataSource.h"
#include "platform/ui/GridViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>

class GridView;
class PhotoSource;

class ThumbsViewController : public ViewController, public GridViewDataSource, public GridViewDelegate {
public:
    static constexpr const char* cellIdentifier = "ThumbCell";
    static constexpr double kTileSize = 80;
    static constexpr double kTileGap = 4;

    explicit ThumbsViewController(std::weak_ptr<ThumbsViewControllerDelegate> delegate);

    std::shared_ptr<ThumbsViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ThumbsViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<PhotoSource>& photoSource() const { return m_photoSource; }
    void setPhotoSource(const std::shared_ptr<PhotoSource>& source);
    const std::shared_ptr<GridView>& gridView() const { return m_gridView; }

    void loadView() override;
    void viewWillAppear(bool animated) override;

    // GridViewDataSource
    int numberOfItemsInGridView(GridView&) override;
    std::shared_ptr<GridViewCell> gridViewCellForItemAtIndex(GridView& gridView, int index) override;
    QSizeF portraitGridCellSizeForGridView(GridView&) override { return QSizeF(kTileSize, kTileSize); }

    // GridViewDelegate
    void gridViewDidSelectItemAtIndex(GridView& gridView, int index) override;

private:
    std::weak_ptr<ThumbsViewControllerDelegate> m_delegate;
    std::shared_ptr<PhotoSource> m_photoSource;
    std::shared_ptr<GridView> m_gridView;
};
