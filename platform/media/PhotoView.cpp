/*
 * Shows one photo of a browser page: a default image first, then a preview, then the full picture,
 * each taken from the shared image cache or the main request queue. m_shown records the stage on
 * screen, and for the same photo a later stage is never replaced by an earlier one. Callbacks hold
 * a weak reference and check the photo's large address again, so a reply meant for an earlier
 * photo is not shown. updateExtras keeps the caption, status text and spinner in step with these
 * states, and layoutSubviews places them.
 */
#include "platform/media/PhotoView.h"

#include "platform/media/ImageCache.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>

namespace {
constexpr double kCaptionMargin = 8;
constexpr double kStatusHeight = 40;
}

// The full picture's cache key adds the local file's size and modification time in milliseconds,
// so a changed file misses the old entry. A 2048-byte file gives the address, "@2048:", then the
// time. An address with no local path, or whose file is gone, is used alone.
std::string PhotoView::fullKey(const std::string& url)
{
    const std::string path = ImageRequestQueue::localPathForURL(url);
    if (path.empty())
        return url;
    QFileInfo info(QString::fromStdString(path));
    if (!info.exists())
        return url;
    return url + "@" + std::to_string(info.size()) + ":" + std::to_string(info.lastModified().toMSecsSinceEpoch());
}

PhotoView::PhotoView(const QRectF& frame)
    : ImageView(frame)
{
    setBackgroundColor(Qt::transparent);
    setClipsToBounds(false);
    setContentMode(ContentMode::Center);

    m_captionLabel = std::make_shared<Label>();
    m_captionLabel->setBackgroundColor(m_captionStyle.backgroundColor);
    m_captionLabel->setTextColor(m_captionStyle.textColor);
    m_captionLabel->setFont(m_captionStyle.font);
    m_captionLabel->setTextAlignment(TextAlignment::Center);
    m_captionLabel->setHidden(true);
    addSubview(m_captionLabel);

    m_statusLabel = std::make_shared<Label>();
    m_statusLabel->setBackgroundColor(Qt::transparent);
    m_statusLabel->setTextColor(Qt::white);
    m_statusLabel->setFont(Font::boldSystemFont(17));
    m_statusLabel->setTextAlignment(TextAlignment::Center);
    m_statusLabel->setNumberOfLines(0);
    m_statusLabel->setHidden(true);
    addSubview(m_statusLabel);

    m_activity = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
    addSubview(m_activity);
}

// Cancels any preview or full load still running.
PhotoView::~PhotoView() { cancelRequests(); }

std::string PhotoView::largeURL() const
{
    return m_photo ? m_photo->URLForVersion(int(PhotoVersion::Large)) : std::string {};
}

void PhotoView::setPhoto(const std::shared_ptr<PhotoItem>& photo)
{
    // The same photo again keeps what is shown and any loads in progress.
    if (photo == m_photo)
        return;
    // Loads for the old photo are cancelled before the photo changes, and the default image
    // returns until a new load shows something.
    cancelRequests();
    m_photo = photo;
    showDefaultImage();
    m_captionLabel->setText(photo ? photo->caption() : std::string {});
    updateExtras();
}

void PhotoView::cancelRequests()
{
    if (m_previewRequest)
        m_previewRequest->cancel();
    if (m_fullRequest)
        m_fullRequest->cancel();
    // The pointers are cleared even after cancel, so loadPreview and loadImage see no request in
    // flight and can send again.
    m_previewRequest.reset();
    m_fullRequest.reset();
}

void PhotoView::showDefaultImage()
{
    m_shown = Shown::DefaultImage;
    // Center mode draws the default image at its own size; pictures use aspect fit.
    setContentMode(ContentMode::Center);
    setImage(m_defaultImage);
}

void PhotoView::showPicture(const QImage& picture, Shown kind)
{
    m_shown = kind;
    setContentMode(ContentMode::ScaleAspectFit);
    setImage(Image(picture));
    updateExtras();
}

void PhotoView::setDefaultImage(const Image& image)
{
    m_defaultImage = image;
    // Replaces what is on screen only while the default stage shows; a preview or full picture
    // stays.
    if (m_shown == Shown::DefaultImage)
        setImage(image);
}

// Returns whether a picture is shown or on its way. It returns false when the photo has no large
// address, or, with fromNetwork false, when nothing is cached and no preview request runs. A
// cached full picture wins over a cached preview.
bool PhotoView::loadPreview(bool fromNetwork)
{
    const std::string url = largeURL();
    if (url.empty())
        return false;
    if (m_shown == Shown::Full)
        return true;
    auto& cache = ImageCache::shared();
    if (auto full = cache.imageForKey(fullKey(url)); !full.isNull()) {
        showPicture(full, Shown::Full);
        return true;
    }
    if (auto preview = cache.imageForKey(previewKey(url)); !preview.isNull()) {
        showPicture(preview, Shown::Preview);
        return true;
    }
    if (!fromNetwork)
        return m_previewRequest != nullptr;
    // Only one preview request runs at a time.
    if (m_previewRequest)
        return true;
    std::weak_ptr<PhotoView> weakSelf = std::static_pointer_cast<PhotoView>(shared_from_this());
    // A preview is what the user waits for when a page slides in: it goes first.
    m_previewRequest = ImageRequestQueue::mainQueue().sendPreview(url, previewPixelLength, true,
        [weakSelf, url](const QImage& picture, const std::string&) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            self->m_previewRequest.reset();
            if (!picture.isNull())
                ImageCache::shared().storeImage(picture, previewKey(url));
            // The preview is shown only while nothing better is up and the view still holds the
            // same photo; it is cached either way.
            if (!picture.isNull() && self->m_shown == Shown::DefaultImage && self->largeURL() == url)
                self->showPicture(picture, Shown::Preview);
            // Also runs on failure, so the spinner reflects the finished request.
            self->updateExtras();
        });
    updateExtras();
    return true;
}

void PhotoView::loadImage()
{
    const std::string url = largeURL();
    // Nothing to do without an address, when the full picture is already shown, or while a full
    // request runs.
    if (url.empty() || m_shown == Shown::Full || m_fullRequest)
        return;
    if (auto full = ImageCache::shared().imageForKey(fullKey(url)); !full.isNull()) {
        showPicture(full, Shown::Full);
        return;
    }
    std::weak_ptr<PhotoView> weakSelf = std::static_pointer_cast<PhotoView>(shared_from_this());
    m_fullRequest = ImageRequestQueue::mainQueue().send(url, fullPixelLength, false,
        [weakSelf, url](const QImage& picture, const std::string&) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            self->m_fullRequest.reset();
            if (!picture.isNull()) {
                ImageCache::shared().storeImage(picture, fullKey(url));
                // A full picture replaces a preview or the default image, as long as the photo is
                // still the same.
                if (self->largeURL() == url)
                    self->showPicture(picture, Shown::Full);
            }
            self->updateExtras();
        });
    updateExtras();
}

void PhotoView::didMoveToSuperview()
{
    // Only removal from the superview cancels loads; being added does nothing here.
    if (superviewPointer())
        return;
    cancelRequests();
    updateExtras();
}

void PhotoView::setCaptionStyle(const PhotoCaptionStyle& style)
{
    m_captionStyle = style;
    m_captionLabel->setFont(style.font);
    m_captionLabel->setTextColor(style.textColor);
    m_captionLabel->setBackgroundColor(style.backgroundColor);
    setNeedsLayout();
}

void PhotoView::setHidesCaption(bool hides)
{
    m_hidesCaption = hides;
    updateExtras();
}

void PhotoView::setCaptionClearance(double points)
{
    if (points == m_captionClearance)
        return;
    m_captionClearance = points;
    setNeedsLayout();
}

void PhotoView::setHidesExtras(bool hides)
{
    m_hidesExtras = hides;
    updateExtras();
}

void PhotoView::showProgress(float progress)
{
    // Any negative progress turns the progress spinner off; the amount itself is not shown.
    m_showsProgress = progress >= 0;
    updateExtras();
}

void PhotoView::showStatus(const std::string& text)
{
    m_statusText = text;
    m_statusLabel->setText(text);
    updateExtras();
}

void PhotoView::updateExtras()
{
    // The caption hides when all extras are hidden, when captions are hidden, or when its text is
    // empty.
    m_captionLabel->setHidden(m_hidesExtras || m_hidesCaption || m_captionLabel->text().empty());
    m_statusLabel->setHidden(m_hidesExtras || m_statusText.empty());
    // The spinner tells that a picture is on its way while nothing of it can be seen yet.
    bool spins = !m_hidesExtras && (m_showsProgress || (isLoading() && m_shown == Shown::DefaultImage));
    if (spins && !m_activity->isAnimating())
        m_activity->startAnimating();
    else if (!spins && m_activity->isAnimating())
        m_activity->stopAnimating();
    setNeedsLayout();
}

void PhotoView::layoutSubviews()
{
    const QRectF area = bounds();
    // The caption's height is its text fitted to the width less both margins, plus one margin.
    QSizeF captionSize = m_captionLabel->sizeThatFits(QSizeF(area.width() - 2 * kCaptionMargin, 1000));
    double captionHeight = captionSize.height() + kCaptionMargin;
    double captionBottom = area.bottom();
    // With a clearance, the caption's bottom rises to the top of a strip that tall at the bottom
    // of the parent, converted into this view's coordinates. It never goes below the view's own
    // bottom. In a 480-high parent with clearance 44, the strip's top is at 436.
    if (const View* parent = superviewPointer(); parent && m_captionClearance > 0) {
        const QPointF stripTop(0, parent->bounds().bottom() - m_captionClearance);
        captionBottom = std::min(captionBottom, convertPointFromView(stripTop, parent).y());
    }
    m_captionLabel->setFrame(QRectF(area.left(), captionBottom - captionHeight, area.width(), captionHeight));
    m_activity->setCenter(area.center());
    // The status text sits 30 points below the centre, under the spinner.
    m_statusLabel->setFrame(QRectF(area.left() + kCaptionMargin, area.center().y() + 30, area.width() - 2 * kCaptionMargin,
        kStatusHeight));
}
