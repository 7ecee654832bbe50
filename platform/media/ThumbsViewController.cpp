/*
 * Fills the thumbnail grid. The controller is the grid's data source and delegate: it counts and
 * fetches photos from the photo source, and each reused tile loads its own picture. A tile first
 * looks in the shared image cache, keyed by the picture's address plus a thumbnail suffix. On a
 * miss it asks the main request queue for a reduced decode and caches the result. Tiles are reused
 * while requests are in flight, so each tile remembers the address it shows and ignores pictures
 * that arrive for another.
 */
#include "platform/media/ThumbsViewController.h"

#include "platform/media/ImageCache.h"
#include "platform/media/ImageRequestQueue.h"
#include "platform/media/PhotoSource.h"
#include "platform/ui/GridView.h"
#include "platform/ui/GridViewCell.h"
#include "platform/ui/ImageView.h"

namespace {

// Thumbnails are decoded about as large as a tile on a double-density screen.
constexpr int kThumbnailPixels = 160;

// The smallest version the picture offers; the decoder reduces a larger one as it reads it.
std::string thumbnailURL(const PhotoItem& photo)
{
    // Versions are tried smallest first and the first non-empty address wins; a photo offering
    // only Medium and Large gives the Medium address.
    for (auto version : { PhotoVersion::Thumbnail, PhotoVersion::Small, PhotoVersion::Medium, PhotoVersion::Large }) {
        if (auto url = photo.URLForVersion(int(version)); !url.empty())
            return url;
    }
    // Empty when the photo offers no version; the tile then stays blank.
    return {};
}

// The suffix files the reduced thumbnail under its own key rather than under the bare address.
std::string cacheKey(const std::string& url) { return url + "#thumbnail"; }

// A tile: the picture filling a square inset by the gap between tiles.
class ThumbCell : public GridViewCell {
public:
    ThumbCell()
        : GridViewCell(QRectF(0, 0, ThumbsViewController::kTileSize, ThumbsViewController::kTileSize),
            ThumbsViewController::cellIdentifier)
    {
        // Half the gap on each side, so two neighbouring tiles leave the whole 4-point gap between
        // their pictures.
        const double gap = ThumbsViewController::kTileGap / 2;
        m_picture = std::make_shared<ImageView>(bounds().adjusted(gap, gap, -gap, -gap));
        m_picture->setContentMode(ContentMode::ScaleAspectFill);
        m_picture->setClipsToBounds(true);
        m_picture->setBackgroundColor(QColor(40, 40, 40));
        m_picture->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        contentView()->addSubview(m_picture);
        setSelectionStyle(GridViewCellSelectionStyle::None);
    }

    void show(const std::string& url)
    {
        // A reused tile must stop loading the picture of the photo it showed before.
        if (m_request)
            m_request->cancel();
        m_request.reset();
        m_url = url;
        // Cleared before the lookup, so a reused tile never shows the previous photo while the new
        // one loads.
        m_picture->setImage(Image());
        if (url.empty())
            return;
        if (auto cached = ImageCache::shared().imageForKey(cacheKey(url)); !cached.isNull()) {
            m_picture->setImage(Image(cached));
            return;
        }
        // Held weakly, so a pending request keeps no discarded tile alive; the callback does
        // nothing once the tile is gone.
        std::weak_ptr<View> weakSelf = sharedView();
        m_request = ImageRequestQueue::mainQueue().sendPreview(url, kThumbnailPixels, false, [weakSelf, url](const QImage& image, const std::string&) {
            auto self = std::static_pointer_cast<ThumbCell>(weakSelf.lock());
            if (!self || image.isNull())
                return;
            // Stored even if the tile has moved on, so the photo's next tile is filled from the
            // cache.
            ImageCache::shared().storeImage(image, cacheKey(url));
            // During the decode the tile may have been reused for another address.
            if (self->m_url == url)
                self->m_picture->setImage(Image(image));
        });
    }

    const std::shared_ptr<ImageView>& picture() const { return m_picture; }

private:
    std::shared_ptr<ImageView> m_picture;
    std::shared_ptr<ImageRequest> m_request;
    std::string m_url;
};

}

ThumbsViewController::ThumbsViewController(std::weak_ptr<ThumbsViewControllerDelegate> delegate)
    : m_delegate(std::move(delegate))
{
}

void ThumbsViewController::setPhotoSource(const std::shared_ptr<PhotoSource>& source)
{
    m_photoSource = source;
    // With no source, the title is empty and the grid gets zero items.
    setTitle(source ? source->title() : std::string());
    if (m_gridView)
        m_gridView->reloadData();
}

void ThumbsViewController::loadView()
{
    ViewController::loadView();
    view()->setBackgroundColor(Qt::black);
    m_gridView = std::make_shared<GridView>(view()->bounds());
    m_gridView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    auto self = std::static_pointer_cast<ThumbsViewController>(sharedController());
    m_gridView->setDataSource(std::weak_ptr<GridViewDataSource>(self));
    m_gridView->setGridDelegate(std::weak_ptr<GridViewDelegate>(self));
    view()->addSubview(m_gridView);
}

void ThumbsViewController::viewWillAppear(bool)
{
    // Reloaded on every appearance so the tiles match the source as it is now.
    m_gridView->reloadData();
}

int ThumbsViewController::numberOfItemsInGridView(GridView&)
{
    return m_photoSource ? m_photoSource->numberOfPhotos() : 0;
}

std::shared_ptr<GridViewCell> ThumbsViewController::gridViewCellForItemAtIndex(GridView& gridView, int index)
{
    auto cell = std::dynamic_pointer_cast<ThumbCell>(gridView.dequeueReusableCellWithIdentifier(cellIdentifier));
    if (!cell)
        cell = std::make_shared<ThumbCell>();
    auto photo = m_photoSource ? m_photoSource->photoAtIndex(index) : nullptr;
    cell->show(photo ? thumbnailURL(*photo) : std::string());
    return cell;
}

void ThumbsViewController::gridViewDidSelectItemAtIndex(GridView&, int index)
{
    auto photo = m_photoSource ? m_photoSource->photoAtIndex(index) : nullptr;
    // Keeps the controller alive for the whole delegate call, even if the delegate drops its
    // reference to it.
    auto protector = sharedController();
    if (auto delegate = m_delegate.lock(); delegate && photo)
        delegate->thumbsViewControllerDidSelectPhoto(*this, photo);
}
