/*
 * Builds the movie-list row entirely in code and binds it to a file. The constructor lays out the
 * poster, spinner, title, subtitle and progress mark in the content view from the fixed frames
 * below. cellFromNib then adds the plain and selected tiled backgrounds, and every public way of
 * making a cell goes through it. setFile hands PLNXObservedFile a callback that redraws the row,
 * and refresh passes the file and a thumbnail source to PLNXMovieCellContent, which fills in the
 * subviews.
 */
#include "Pellucine/PLNXMovieTableViewCell.h"

#include "MediaLibrary/QBFile.h"
#include "Pellucine/PLNXCircularProgressView.h"
#include "platform/core/Log.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// The cell's interface: a 320 x 80 row, the poster on the left in a 4:3 frame, two lines of
// text beside it and the progress mark on the right.
constexpr QRectF kCellFrame(0, 0, 320, 80);
constexpr QRectF kPosterFrame(8, 8, 85, 64);
constexpr QRectF kTitleFrame(103, 15, 171, 22);
constexpr QRectF kSubtitleFrame(103, 42, 171, 18);
// Right-aligned and vertically centred: 284 + 24 leaves a 12-point margin from the 320 edge, and
// 28 + 12 = 40 is half of the 80-point row.
constexpr QRectF kProgressFrame(284, 28, 24, 24);

// A see-through view tiled with the named picture that grows with the cell in both directions, so
// the stripe keeps covering the row when the row is resized.
std::shared_ptr<View> tiledView(const QRectF& frame, const char* imageName)
{
    auto view = std::make_shared<View>(frame);
    view->setBackgroundPattern(Image::named(imageName).qimage());
    view->setOpaque(false);
    view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    return view;
}

}

PLNXMovieTableViewCell::PLNXMovieTableViewCell()
    : TableViewCell(TableViewCellStyle::Default, cellReuseIdentifier)
{
    setFrame(kCellFrame);
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
    auto content = contentView();

    m_content.posterImageView = std::make_shared<ImageView>(kPosterFrame);
    m_content.posterImageView->setContentMode(ContentMode::ScaleAspectFill);
    m_content.posterImageView->setClipsToBounds(true);
    m_content.posterImageView->setBackgroundColor(QColor(0, 0, 0, 90));
    content->addSubview(m_content.posterImageView);

    m_content.activityIndicator = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::White);
    // The spinner sits over the middle of the poster, at (50.5, 40), so it shows in the poster's
    // place while no thumbnail has been drawn.
    m_content.activityIndicator->setCenter(kPosterFrame.center());
    content->addSubview(m_content.activityIndicator);

    m_content.titleLabel = std::make_shared<Label>(kTitleFrame);
    m_content.titleLabel->setFont(Font::boldSystemFont(16));
    m_content.titleLabel->setTextColor(Qt::white);
    m_content.titleLabel->setAutoresizingMask(AutoresizingFlexibleWidth);
    content->addSubview(m_content.titleLabel);

    m_content.subtitleLabel = std::make_shared<Label>(kSubtitleFrame);
    m_content.subtitleLabel->setFont(Font::systemFont(12));
    m_content.subtitleLabel->setTextColor(QColor(190, 190, 195));
    m_content.subtitleLabel->setAutoresizingMask(AutoresizingFlexibleWidth);
    content->addSubview(m_content.subtitleLabel);

    m_content.progressView = std::make_shared<PLNXCircularProgressView>(kProgressFrame);
    // A flexible left margin keeps the mark pinned to the right edge when the row is wider than
    // 320.
    m_content.progressView->setAutoresizingMask(AutoresizingFlexibleLeftMargin);
    content->addSubview(m_content.progressView);
}

std::shared_ptr<PLNXMovieTableViewCell> PLNXMovieTableViewCell::cellFromNib()
{
    auto cell = std::make_shared<PLNXMovieTableViewCell>();
    // The backgrounds are sized from bounds, which the constructor has already set to 320 x 80.
    cell->setBackgroundView(tiledView(cell->bounds(), "PLNXMovieTableViewCellBackground.png"));
    cell->setSelectedBackgroundView(tiledView(cell->bounds(), "PLNXMovieTableViewCellSelectedBackground.png"));
    return cell;
}

double PLNXMovieTableViewCell::cellHeight()
{
    // Built once, on the first call; the throwaway cell's height comes from kCellFrame (80), and
    // later calls return the stored value.
    static const double height = cellFromNib()->bounds().height();
    return height;
}

std::shared_ptr<PLNXMovieTableViewCell> PLNXMovieTableViewCell::cellWithReuseIdentifier(const std::string& identifier)
{
    auto cell = cellFromNib();
    // A wrong identifier is only logged; the caller still gets a working cell.
    if (identifier != cell->reuseIdentifier())
        logLine("Invalid identifier in PLNXMovieTableViewCell !");
    return cell;
}

void PLNXMovieTableViewCell::setFile(const std::shared_ptr<QBFile>& file)
{
    // The callback stored in m_file holds only a weak pointer, so it does not keep the cell alive;
    // once the cell is gone the lock fails and the callback does nothing.
    std::weak_ptr<View> weakSelf = sharedView();
    m_file.setFile(file, [weakSelf] {
        if (auto self = std::static_pointer_cast<PLNXMovieTableViewCell>(weakSelf.lock()))
            self->refresh();
    });
    // Redraws at once, so the row shows the new file (or nothing) whether or not the file ever
    // reports a change.
    refresh();
}

void PLNXMovieTableViewCell::setEven(bool even)
{
    // Odd rows hide the stripe; a cell without a background view is left as it is.
    if (auto background = backgroundView())
        background->setHidden(!even);
}

void PLNXMovieTableViewCell::refresh()
{
    // The lambda wraps the file's computed thumbnail in an Image for the poster.
    m_content.refresh(file(), [](QBFile& file) { return Image(file.computedThumbnail()); });
}
