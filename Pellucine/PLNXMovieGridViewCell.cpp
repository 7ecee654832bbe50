/*
 * Builds and drives one grid tile. The constructor places every view at a fixed frame, and
 * cellFromNib wires the delete button and then runs awakeFromNib. awakeFromNib sets the glow
 * selection, style None and a hidden delete button. setFile watches the file and calls refresh on
 * every change; refresh hands the drawing to PLNXMovieCellContent, with imageFromFile as the
 * poster source. Posters come from a process-wide cache made of a recency list and a map, and
 * every cache path updates both. Deletion asks through an alert whose delegate is the tile, then
 * goes through the movie list.
 */
#include "Pellucine/PLNXMovieGridViewCell.h"

#include "MediaLibrary/QBFile.h"
#include "Pellucine/PLNXCircularProgressView.h"
#include "Pellucine/PLNXMovieListViewController.h"
#include "platform/core/Log.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <list>
#include <map>

namespace {

// The tile's interface: a 240 x 180 tile, the poster inside the overlay's window, the two
// text lines under it.
constexpr QRectF kCellFrame(0, 0, 240, 180);
// Frames are in tile coordinates. The activity indicator gets no frame of its own; it is centred
// on the poster frame.
constexpr QRectF kPosterFrame(40, 11, 160, 117);
constexpr QRectF kTitleFrame(47, 134, 150, 18);
constexpr QRectF kSubtitleFrame(47, 154, 150, 16);
constexpr QRectF kHDBannerFrame(160, 15, 36, 20);
constexpr QRectF kProgressFrame(170, 98, 24, 24);
constexpr QRectF kDeleteButtonFrame(24, 0, 30, 30);
constexpr double kEditModeFadeSeconds = 0.3;

// Alert buttons: the cancel role belongs to "Cancel", so the alert's escape never deletes.
constexpr int kCancelButtonIndex = 0;
// Both indices assume the alert numbers its cancel button 0 and the other buttons after it, in the
// order deleteFile passes them.
constexpr int kDeleteButtonIndex = 1;

// The look of one style: the overlay picture and the left edge given to both text labels.
struct StyleLook {
    const char* overlay;
    double labelX;
};
// Indexed by Style, so the order must stay Left, Center, Right. None has no entry, and setStyle
// returns before indexing for it.
const StyleLook kStyles[] = {
    { "PLNXMovieGridViewCellOverlayLeft.png", 43 },
    { "PLNXMovieGridViewCellOverlayCenter.png", 47 },
    { "PLNXMovieGridViewCellOverlayRight.png", 51 },
};

// Most recently used first; the map holds the images of exactly the listed identifiers.
struct ImageCache {
    // Front is the most recently used identifier; the back is the first to go.
    std::list<std::string> identifiers;
    std::map<std::string, Image> images;
};

// A function-local static, built on first use and shared by every tile.
ImageCache& imageCache()
{
    static ImageCache cache;
    return cache;
}

// Gives "(a, b, c)". The separator is added only once the text holds more than the opening
// bracket; an empty list gives "()".
std::string joined(const std::list<std::string>& identifiers)
{
    std::string text = "(";
    for (const auto& identifier : identifiers)
        text += (text.size() > 1 ? ", " : "") + identifier;
    return text + ")";
}

// Gives "{a = 160x117, ...}" in the map's identifier order, with each size truncated to whole
// pixels.
std::string describe(const std::map<std::string, Image>& images)
{
    std::string text = "{";
    for (const auto& [identifier, image] : images)
        text += (text.size() > 1 ? ", " : "") + identifier + " = " + std::to_string(int(image.size().width())) + "x"
            + std::to_string(int(image.size().height()));
    return text + "}";
}

}

// Built with an empty reuse identifier; cellWithReuseIdentifier sets the real one.
PLNXMovieGridViewCell::PLNXMovieGridViewCell()
    : GridViewCell(kCellFrame, std::string())
{
    // The interface's colour is the tile's own: its content view stays clear, since the
    // selection zoom blacks the content out and clears it again on deselection.
    setBackgroundColor(backgroundColorValue);
    auto content = contentView();

    // Added first, so the overlay added next draws over the poster.
    m_content.posterImageView = std::make_shared<ImageView>(kPosterFrame);
    m_content.posterImageView->setContentMode(ContentMode::ScaleAspectFill);
    m_content.posterImageView->setBackgroundColor(Qt::black);
    content->addSubview(m_content.posterImageView);

    // The overlay spans the whole tile.
    m_overlayImageView = std::make_shared<ImageView>(bounds());
    content->addSubview(m_overlayImageView);

    // Added after the overlay so the spinner shows above it.
    m_content.activityIndicator = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
    m_content.activityIndicator->setCenter(kPosterFrame.center());
    content->addSubview(m_content.activityIndicator);

    m_hdBannerImageView = std::make_shared<ImageView>(kHDBannerFrame);
    m_hdBannerImageView->setImage(Image::named("PLNXMovieGridViewCellHDBanner.png"));
    content->addSubview(m_hdBannerImageView);

    m_content.progressView = std::make_shared<PLNXCircularProgressView>(kProgressFrame);
    content->addSubview(m_content.progressView);

    m_content.titleLabel = std::make_shared<Label>(kTitleFrame);
    m_content.titleLabel->setFont(Font::boldSystemFont(14));
    m_content.titleLabel->setTextColor(Qt::white);
    content->addSubview(m_content.titleLabel);

    m_content.subtitleLabel = std::make_shared<Label>(kSubtitleFrame);
    m_content.subtitleLabel->setFont(Font::systemFont(11));
    m_content.subtitleLabel->setTextColor(QColor(190, 190, 195));
    content->addSubview(m_content.subtitleLabel);

    // Added last, so it lies above every other view of the content.
    m_deleteButton = std::make_shared<Button>(kDeleteButtonFrame, ButtonType::Custom);
    m_deleteButton->setImage(Image::named("closebox.png"), ControlStateNormal);
    content->addSubview(m_deleteButton);
}

std::shared_ptr<PLNXMovieGridViewCell> PLNXMovieGridViewCell::cellFromNib()
{
    auto cell = std::make_shared<PLNXMovieGridViewCell>();
    std::weak_ptr<View> weakCell = cell;
    // The action holds the tile weakly, which avoids a cycle between the tile and its own button's
    // action.
    cell->m_deleteButton->addTarget(ControlEventTouchUpInside, [weakCell](Control&) {
        if (auto self = std::static_pointer_cast<PLNXMovieGridViewCell>(weakCell.lock()))
            self->deleteFile();
    });
    // Runs after the action is wired and gives the tile its starting look.
    cell->awakeFromNib();
    return cell;
}

void PLNXMovieGridViewCell::awakeFromNib()
{
    // The set-up below leaves the tile's background as the interface gave it.
    setSelectionGlowColor(selectionGlowColorValue);
    setSelectionGlowShadowRadius(selectionGlowRadius);
    setSelectionStyle(GridViewCellSelectionStyle::Glow);
    m_content.posterImageView->setClipsToBounds(true);
    // m_style starts at -1, so setStyle(None) here is not skipped as unchanged, and it clears the
    // overlay.
    setStyle(None);
    m_deleteButton->setHidden(true);
    // Alpha 0 means the first setEditMode(true) fades the button in from nothing.
    m_deleteButton->setAlpha(0);
    m_editMode = false;
}

QSizeF PLNXMovieGridViewCell::cellSize()
{
    // Built once from a throwaway tile on the first call; every later call returns the stored
    // size, 240 x 180 from kCellFrame.
    static const QSizeF size = cellFromNib()->bounds().size();
    return size;
}

std::shared_ptr<PLNXMovieGridViewCell> PLNXMovieGridViewCell::cellWithReuseIdentifier(const std::string& identifier)
{
    auto cell = cellFromNib();
    cell->setReuseIdentifier(identifier);
    return cell;
}

void PLNXMovieGridViewCell::setStyle(int style)
{
    // An unchanged style does nothing, not even moving the labels.
    if (style == m_style)
        return;
    // Checked before storing, so an out-of-range value keeps the previous style and never indexes
    // kStyles.
    if (style < Left || style > None) {
        logFormat("Style = %d", style);
        logLine("Unexpected style");
        return;
    }
    m_style = style;
    // None clears the overlay but leaves the labels where the last style put them.
    if (style == None) {
        m_overlayImageView->setImage({});
        return;
    }
    // Right, for example, shows the right overlay and moves both labels to x = 51.
    const StyleLook& look = kStyles[style];
    m_overlayImageView->setImage(Image::named(look.overlay));
    for (auto& label : { m_content.titleLabel, m_content.subtitleLabel }) {
        QRectF frame = label->frame();
        frame.moveLeft(look.labelX);
        label->setFrame(frame);
    }
}

void PLNXMovieGridViewCell::setEditMode(bool editMode)
{
    m_editMode = editMode;
    if (editMode) {
        // Unhidden before the fade so the fade-in can be seen. Beginning from the current state
        // picks up a fade-out that is still running.
        m_deleteButton->setHidden(false);
        View::beginAnimations();
        View::setAnimationBeginsFromCurrentState(true);
        View::setAnimationDuration(kEditModeFadeSeconds);
        m_deleteButton->setAlpha(1);
        View::commitAnimations();
        return;
    }
    // On the way out the button is hidden only in the stop callback, after the fade has finished.
    std::weak_ptr<View> weakSelf = sharedView();
    View::beginAnimations(editModeOutAnimation);
    View::setAnimationDuration(kEditModeFadeSeconds);
    View::setAnimationDidStopCallback([weakSelf](const std::string& animationID, bool finished, const Value&) {
        auto self = std::static_pointer_cast<PLNXMovieGridViewCell>(weakSelf.lock());
        // Edit mode back on before the fade ended (Done, then Edit at once; a reload, then
        // Edit) keeps the button that its fade-in is showing.
        if (self && finished && animationID == editModeOutAnimation && !self->m_editMode)
            self->m_deleteButton->setHidden(true);
    });
    m_deleteButton->setAlpha(0);
    View::commitAnimations();
}

void PLNXMovieGridViewCell::setFile(const std::shared_ptr<QBFile>& file)
{
    std::weak_ptr<View> weakSelf = sharedView();
    // The observer holds the tile weakly. refresh runs on each change the file reports, and once
    // right away for the new file.
    m_file.setFile(file, [weakSelf] {
        if (auto self = std::static_pointer_cast<PLNXMovieGridViewCell>(weakSelf.lock()))
            self->refresh();
    });
    refresh();
}

void PLNXMovieGridViewCell::refresh()
{
    // The bomb picture is the poster for a file the engine gave up on.
    m_content.refresh(file(), [](QBFile& file) { return imageFromFile(file); }, Image::named("PLNXMovieGridViewCellBomb.png"));
    // The banner is hidden when there is no file or the file is not HD.
    m_hdBannerImageView->setHidden(!file() || !file()->isHD());
}

void PLNXMovieGridViewCell::deleteFile()
{
    // A tile without a file still asks, with an empty title in the message.
    const std::string title = file() ? file()->title() : std::string();
    std::weak_ptr<AlertViewDelegate> delegate = std::static_pointer_cast<PLNXMovieGridViewCell>(sharedView());
    auto alert = std::make_shared<AlertView>("Delete video", "Are you sure you want to delete \"" + title + "\"?", delegate,
        std::string("Cancel"), std::vector<std::string> { "Delete" });
    alert->show();
}

void PLNXMovieGridViewCell::alertViewClickedButtonAtIndex(AlertView&, int buttonIndex)
{
    // Any index other than Delete does nothing.
    if (buttonIndex != kDeleteButtonIndex)
        return;
    static_assert(kCancelButtonIndex != kDeleteButtonIndex);
    // Nothing is deleted if the list is gone or the tile lost its file while the alert was up.
    auto list = m_movieList.lock();
    if (list && file())
        list->deleteFile(file());
}

Image PLNXMovieGridViewCell::imageFromFile(const QBFile& file)
{
    auto& cache = imageCache();
    // The cache key is the URI form of the file's object ID.
    const std::string identifier = file.objectID().uriRepresentation();
    if (auto found = cache.images.find(identifier); found != cache.images.end()) {
        logFormat("Cache HIT for %@", identifier);
        // A hit moves its identifier to the front. list::remove is linear, but the list holds at
        // most imageCacheCapacity entries.
        cache.identifiers.remove(identifier);
        cache.identifiers.push_front(identifier);
        return found->second;
    }
    logFormat("Cache MISS for %@", identifier);
    Image image(file.computedThumbnail());
    // A null image is returned uncached, so a call after the thumbnail exists reads it afresh.
    if (image.isNull())
        return image;
    // At capacity the back entry, the one unused longest, leaves both the map and the list, which
    // keeps them matched; a 17th distinct file drops it.
    if (cache.identifiers.size() >= imageCacheCapacity) {
        cache.images.erase(cache.identifiers.back());
        cache.identifiers.pop_back();
    }
    cache.images[identifier] = image;
    cache.identifiers.push_front(identifier);
    logFormat("Queue = %@", joined(cache.identifiers));
    logFormat("Cache = %@", describe(cache.images));
    return image;
}

std::vector<std::string> PLNXMovieGridViewCell::imageCacheIdentifiers()
{
    const auto& identifiers = imageCache().identifiers;
    // Copied into a vector in list order, most recent first.
    return { identifiers.begin(), identifiers.end() };
}

// Empties the list and the map together.
void PLNXMovieGridViewCell::clearImageCache() { imageCache() = {}; }
