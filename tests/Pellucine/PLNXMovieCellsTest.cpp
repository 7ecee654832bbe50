/*
 * Checks the movie cells of the list. It covers the subtitle built from a file's duration, size
 * and video track, a table cell that follows the file it shows, and the grid cell's shared
 * thumbnail cache and styles. It also checks the confirmation a grid cell asks for before deleting
 * a file. Files are catalogued through the fixture's library, and their tracks and thumbnails are
 * set by hand rather than parsed.
 */
#include "Pellucine/PLNXCircularProgressView.h"
#include "Pellucine/PLNXMovieCellContent.h"
#include "Pellucine/PLNXMovieGridViewCell.h"
#include "tests/Pellucine/PellucineFixture.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

class PLNXMovieCellsTest : public PellucineFixture {
protected:
    // A catalogued file of `size` bytes (sparse) in Documents.
    std::shared_ptr<QBFile> catalogued(const std::string& name, uint64_t size = 10)
    {
        const std::string path = documentWithSize(name, size);
        library()->addFilePath(path);
        return fileAt(path);
    }

    static void setVideoTrack(QBFile& file, int width, int height)
    {
        // The file's tracks become just this one video record, so a second call replaces the
        // earlier resolution.
        auto track = library()->createObjectForEntity("VideoTrackInformation");
        track->setValueForKey("width", int64_t(width));
        track->setValueForKey("height", int64_t(height));
        file.setObjectsForKey("tracks", { track });
    }

    static QImage picture(const QColor& colour)
    {
        // A 32 x 24 picture filled with one colour.
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
};

TEST_F(PLNXMovieCellsTest, subtitleShowsDurationSizeAndResolutionWhenKnown)
{
    // 150,000,000 bytes show as 150.0MB, so a megabyte here is 1,000,000 bytes. 90 minutes is
    // 5,400,000 ms, shown as 1:30:00.
    auto movie = catalogued("Movie.mkv", 150'000'000);
    movie->setValueForKey("duration", int64_t(90 * 60 * 1000));
    setVideoTrack(*movie, 1280, 720);
    auto clip = catalogued("Clip.avi", 1'234'567);
    auto tiny = catalogued("Tiny.avi", 150'000);

    struct Case {
        const char* name;
        std::shared_ptr<QBFile> file;
        const char* subtitle;
    };
    // Parts are joined with " - " and an unknown part is left out. 1,234,567 bytes read as 1.2MB
    // and 150,000 bytes as 0.2MB.
    const Case cases[] = {
        { "duration, size and track", movie, "1:30:00 - 150.0MB - 1280x720" },
        { "size only, no duration nor tracks", clip, "1.2MB" },
        { "0.15 rounds up in single precision", tiny, "0.2MB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PLNXMovieCellContent::subtitleForFile(*c.file), c.subtitle) << c.name;
}

TEST_F(PLNXMovieCellsTest, tableCellShowsTheFileAndFollowsItsChanges)
{
    auto file = catalogued("Summer.Holiday.mkv", 1'234'567);
    auto cell = PLNXMovieTableViewCell::cellWithReuseIdentifier(PLNXMovieTableViewCell::cellReuseIdentifier);
    cell->setFile(file);
    // Dots in the name become spaces and the extension is dropped.
    EXPECT_EQ(cell->titleLabel()->text(), "Summer Holiday");
    EXPECT_EQ(cell->subtitleLabel()->text(), "1.2MB");
    EXPECT_TRUE(cell->activityIndicator()->isAnimating()) << "no thumbnail yet";
    EXPECT_TRUE(cell->progressView()->isHidden());

    // The progress mark shows from a tenth watched on.
    struct Position {
        double lastPosition;
        bool hidden;
    };
    // The mark shows from 0.1 on, and 0.0999 hides it again. The view's progress follows
    // lastPosition even while the mark is hidden.
    for (const Position p : { Position { 0.05, true }, Position { 0.1, false }, Position { 0.5, false }, Position { 0.0999, true } }) {
        file->setValueForKey("lastPosition", p.lastPosition);
        EXPECT_EQ(cell->progressView()->isHidden(), p.hidden) << p.lastPosition;
        EXPECT_FLOAT_EQ(float(cell->progressView()->progress()), float(p.lastPosition));
    }

    // The parse and the thumbnail land while the cell is on screen.
    file->setValueForKey("duration", int64_t(61'000));
    setVideoTrack(*file, 640, 480);
    // The subtitle is rebuilt when the duration and tracks change, without setFile being called
    // again.
    EXPECT_EQ(cell->subtitleLabel()->text(), "01:01 - 1.2MB - 640x480");
    file->setComputedThumbnail(picture(Qt::green));
    EXPECT_FALSE(cell->activityIndicator()->isAnimating());
    EXPECT_FALSE(cell->posterImageView()->image().isNull());

    // A thumbnail that times out stops the spinner at once and shows no poster.
    auto slow = catalogued("Slow.mkv");
    // Switching files starts the spinner again, since Slow has no thumbnail yet.
    cell->setFile(slow);
    EXPECT_TRUE(cell->activityIndicator()->isAnimating());
    slow->setThumbnailTimeouted(true);
    EXPECT_FALSE(cell->activityIndicator()->isAnimating());
    EXPECT_TRUE(cell->posterImageView()->image().isNull());

    // The cell let go of the first file: its changes no longer reach it.
    file->setValueForKey("lastPosition", 0.9);
    // Slow was never given a lastPosition, so the mark stays hidden.
    EXPECT_TRUE(cell->progressView()->isHidden());
}

TEST_F(PLNXMovieCellsTest, gridCellCachesTheSixteenMostRecentThumbnails)
{
    // The cache is static and shared by every grid cell, so it is emptied here and again at the
    // end.
    PLNXMovieGridViewCell::clearImageCache();
    std::vector<std::shared_ptr<QBFile>> files;
    // 17 files, one more than the cache holds, each with a different red from 0 to 160.
    for (int i = 0; i < 17; ++i) {
        files.push_back(catalogued("File" + std::to_string(i) + ".mkv"));
        files.back()->setComputedThumbnail(picture(QColor(i * 10, 0, 0)));
    }
    auto cell = PLNXMovieGridViewCell::cellWithReuseIdentifier(PLNXMovieListViewController::gridCellIdentifier);
    EXPECT_EQ(cell->reuseIdentifier(), PLNXMovieListViewController::gridCellIdentifier);
    for (auto& file : files)
        cell->setFile(file);

    auto cached = PLNXMovieGridViewCell::imageCacheIdentifiers();
    // Most recently used comes first: files 16 down to 1, with file 0 pushed out.
    ASSERT_EQ(cached.size(), PLNXMovieGridViewCell::imageCacheCapacity);
    EXPECT_EQ(cached.front(), files[16]->objectID().uriRepresentation());
    EXPECT_EQ(cached.back(), files[1]->objectID().uriRepresentation());
    EXPECT_EQ(std::count(cached.begin(), cached.end(), files[0]->objectID().uriRepresentation()), 0) << "the oldest went";

    // A hit moves to the front and keeps the cached picture even when the thumbnail changed.
    const QColor before = files[5]->computedThumbnail().pixelColor(0, 0);
    files[5]->setComputedThumbnail(picture(Qt::blue));
    const Image hit = PLNXMovieGridViewCell::imageFromFile(*files[5]);
    EXPECT_EQ(hit.qimage().pixelColor(0, 0), before);
    EXPECT_EQ(PLNXMovieGridViewCell::imageCacheIdentifiers().front(), files[5]->objectID().uriRepresentation());

    // Showing the first file again is a miss that reads its thumbnail and drops the least
    // recently used entry.
    PLNXMovieGridViewCell::imageFromFile(*files[0]);
    cached = PLNXMovieGridViewCell::imageCacheIdentifiers();
    EXPECT_EQ(cached.size(), PLNXMovieGridViewCell::imageCacheCapacity);
    EXPECT_EQ(cached.front(), files[0]->objectID().uriRepresentation());
    EXPECT_EQ(std::count(cached.begin(), cached.end(), files[1]->objectID().uriRepresentation()), 0);

    // A file without a thumbnail is not cached.
    auto bare = catalogued("Bare.mkv");
    EXPECT_TRUE(PLNXMovieGridViewCell::imageFromFile(*bare).isNull());
    EXPECT_EQ(PLNXMovieGridViewCell::imageCacheIdentifiers().front(), files[0]->objectID().uriRepresentation());
    PLNXMovieGridViewCell::clearImageCache();
}

TEST_F(PLNXMovieCellsTest, gridCellStylesPlaceTheOverlayAndLabels)
{
    auto cell = PLNXMovieGridViewCell::cellWithReuseIdentifier(PLNXMovieListViewController::gridCellIdentifier);
    EXPECT_EQ(cell->style(), PLNXMovieGridViewCell::None);
    EXPECT_TRUE(cell->overlayImageView()->image().isNull());
    struct Case {
        int index, columns, style;
        double labelX;
    };
    // The style comes from the tile's column: 0 for the first column, 1 for a middle one and 2 for
    // the last. So index 4 of 3 is 1 and index 3 of 2 is 2. The labels move 4 points right per
    // step: 43, 47, 51.
    const Case cases[] = { { 0, 3, 0, 43 }, { 4, 3, 1, 47 }, { 5, 3, 2, 51 }, { 2, 2, 0, 43 }, { 3, 2, 2, 51 } };
    for (const auto& c : cases) {
        const int style = PLNXMovieListViewController::styleForCellAtIndex(c.index, c.columns);
        EXPECT_EQ(style, c.style) << c.index << " of " << c.columns;
        cell->setStyle(style);
        EXPECT_FALSE(cell->overlayImageView()->image().isNull());
        EXPECT_EQ(cell->titleLabel()->frame().x(), c.labelX);
        EXPECT_EQ(cell->subtitleLabel()->frame().x(), c.labelX);
    }
    // Four columns get no style.
    EXPECT_EQ(PLNXMovieListViewController::styleForCellAtIndex(7, 4), PLNXMovieGridViewCell::None);
    cell->setStyle(9);
    // Style 2, the last one set in the loop, reads back as Right.
    EXPECT_EQ(cell->style(), PLNXMovieGridViewCell::Right) << "an unknown style changes nothing";

    // Unsafe files show the warning picture; HD files the banner.
    auto file = catalogued("Wide.mkv");
    setVideoTrack(*file, 1280, 720);
    file->setIsSafe(false);
    cell->setFile(file);
    // The unsafe file has no thumbnail, yet its poster is not empty.
    EXPECT_FALSE(cell->posterImageView()->image().isNull());
    EXPECT_FALSE(cell->hdBannerImageView()->isHidden());
    // The banner follows the track: the cell sees the resolution drop below HD without a new
    // setFile.
    setVideoTrack(*file, 640, 480);
    EXPECT_TRUE(cell->hdBannerImageView()->isHidden());
}

TEST_F(PLNXMovieCellsTest, gridCellDeletesOnlyAfterDeleteIsConfirmed)
{
    launch();
    const std::string path = documentWithSize("Keep.mkv", 100);
    scan();
    ASSERT_EQ(list()->allMedia().size(), 1u);

    auto cell = PLNXMovieGridViewCell::cellWithReuseIdentifier(PLNXMovieListViewController::gridCellIdentifier);
    cell->setMovieList(list());
    cell->setFile(list()->allMedia().front());
    // Placed in the window so the driver's taps reach the button.
    delegate->window()->addSubview(cell);
    cell->setEditMode(true);
    // The button fades in over half a second.
    driver().advance(0.5);
    ASSERT_FALSE(cell->deleteButton()->isHidden());
    EXPECT_EQ(cell->deleteButton()->alpha(), 1.0);

    driver().tap(*cell->deleteButton());
    auto alert = driver().visibleAlert();
    ASSERT_TRUE(alert);
    // The alert names the file by its title, with the extension dropped.
    EXPECT_EQ(alert->title(), "Delete video");
    EXPECT_EQ(alert->message(), "Are you sure you want to delete \"Keep\"?");
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "Cancel") << "escaping the alert must not delete";
    // Cancel keeps both the file on disk and its entry in the list.
    ASSERT_TRUE(driver().pressAlertButton("Cancel"));
    driver().advance(0.5);
    EXPECT_TRUE(FileSystem::exists(path));
    EXPECT_EQ(list()->allMedia().size(), 1u);

    driver().tap(*cell->deleteButton());
    // Only Delete removes the file from disk and from the list.
    ASSERT_TRUE(driver().pressAlertButton("Delete"));
    driver().advance(0.5);
    EXPECT_FALSE(FileSystem::exists(path));
    EXPECT_TRUE(list()->allMedia().empty());

    // Leaving edit mode fades the button out and hides it once the fade is over.
    cell->setEditMode(false);
    EXPECT_FALSE(cell->deleteButton()->isHidden());
    driver().advance(0.5);
    EXPECT_TRUE(cell->deleteButton()->isHidden());
    cell->removeFromSuperview();
}

}
