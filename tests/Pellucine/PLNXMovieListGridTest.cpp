/*
 * Drives the movie list's grid with six catalogued files. It checks the tile styles for one, two
 * and three columns and after a resize, and that edit mode reaches tiles that were off screen. It
 * also checks restyling when the device turns, the background picture for each orientation, and
 * the glow, zoom and player push when a tile is tapped. Helpers either build the grid loose on the
 * list or put it inside the list's view, scroll it to the end, and fetch a tile as a movie grid
 * cell.
 */
#include "Classes/PLNXMovieViewController.h"
#include "Pellucine/PLNXCircularProgressView.h"
#include "Pellucine/PLNXMovieGridViewCell.h"
#include "tests/Classes/SnapshotForViewing.h"
#include "tests/Pellucine/PellucineFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/GridView.h"
#include "platform/ui/ImageView.h"

namespace {

class PLNXMovieListGridTest : public PellucineFixture {
protected:
    // Six catalogued files and a grid of `width` points on the list.
    std::shared_ptr<GridView> gridOfWidth(double width)
    {
        for (const char* name : { "A.mkv", "B.mkv", "C.mkv", "D.mkv", "E.mkv", "F.mkv" })
            documentWithSize(name);
        scan();
        // The grid is 400 points high whatever its width.
        auto grid = std::make_shared<GridView>(QRectF(0, 0, width, 400));
        list()->setGridView(grid);
        return grid;
    }

    // The grid filling the list's view and turning with it: one column of 240 x 180 tiles
    // in portrait, so the last three are below the screen.
    std::shared_ptr<GridView> gridInList()
    {
        auto grid = gridOfWidth(320);
        // Filling the list's view with flexible width and height lets a turn of the device resize
        // the grid and so change its column count.
        grid->setFrame(list()->view()->bounds());
        grid->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        list()->view()->addSubview(grid);
        // Runs pending work so the grid lays out and makes its cells before the test looks at
        // them.
        driver().runPending();
        return grid;
    }

    void scrollToTheEnd(GridView& grid)
    {
        // An offset of content height minus visible height puts the last row at the bottom edge.
        grid.setContentOffset(QPointF(0, grid.contentSize().height() - grid.bounds().height()));
        driver().runPending();
    }

    // True when any part of the item's rect meets the visible bounds.
    static bool isOnScreen(GridView& grid, int index) { return grid.rectForItemAtIndex(index).intersects(grid.bounds()); }

    std::shared_ptr<PLNXMovieGridViewCell> tile(GridView& grid, int index)
    {
        // Null when there is no cell at the index or the cell is of another type.
        return std::dynamic_pointer_cast<PLNXMovieGridViewCell>(grid.cellForItemAtIndex(index));
    }
};

TEST_F(PLNXMovieListGridTest, tilesTakeTheStyleOfTheirPlaceInRowsOfTwoAndThree)
{
    using S = PLNXMovieGridViewCell::Style;
    struct Case {
        const char* layout;
        double width;
        int columns;
        std::vector<int> styles;
    };
    // Widths of 320, 480 and 720 give one, two and three columns, and the style follows the
    // column, not the index.
    const Case cases[] = {
        { "one column", 320, 1, { S::None, S::None, S::None, S::None, S::None, S::None } },
        { "two columns", 480, 2, { S::Left, S::Right, S::Left, S::Right, S::Left, S::Right } },
        { "three columns", 720, 3, { S::Left, S::Center, S::Right, S::Left, S::Center, S::Right } },
    };
    launch();
    for (const auto& c : cases) {
        auto grid = gridOfWidth(c.width);
        EXPECT_EQ(grid->numberOfColumns(), c.columns) << c.layout;
        ASSERT_EQ(grid->numberOfItems(), 6) << c.layout;
        for (int index = 0; index < 6; ++index) {
            auto cell = tile(*grid, index);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->style(), c.styles[size_t(index)]) << c.layout << ", tile " << index;
            EXPECT_EQ(cell->reuseIdentifier(), PLNXMovieListViewController::gridCellIdentifier);
            EXPECT_EQ(cell->file(), list()->allMedia()[size_t(index)]);
        }
    }
    // Turning the grid wider restyles the tiles for the new rows.
    auto grid = gridOfWidth(480);
    grid->setFrame(QRectF(0, 0, 720, 400));
    grid->layoutIfNeeded();
    list()->restyleGridCells();
    EXPECT_EQ(tile(*grid, 4)->style(), S::Center);
}

TEST_F(PLNXMovieListGridTest, aTileScrolledIntoViewInEditModeIsEditingAndATapOnItDoesNotPlay)
{
    launch();
    auto grid = gridInList();
    ASSERT_FALSE(isOnScreen(*grid, 5));
    // Edit mode starts while tile 5 is still below the screen.
    tapBarItem(list()->editBarButtonItem());
    ASSERT_TRUE(list()->isInEditMode());

    scrollToTheEnd(*grid);
    ASSERT_TRUE(isOnScreen(*grid, 5));
    auto last = tile(*grid, 5);
    // A tile made while scrolling takes up the list's edit mode, with its delete button fully
    // shown.
    EXPECT_TRUE(last->editMode());
    EXPECT_FALSE(last->deleteButton()->isHidden());
    EXPECT_EQ(last->deleteButton()->alpha(), 1);
    driver().tap(*last->posterImageView());
    driver().advance(1.0);
    EXPECT_EQ(navigation()->topViewController(), list()) << "a tile being edited does not play";
    // The poster keeps full opacity, so no selection fade started.
    EXPECT_EQ(last->posterImageView()->alpha(), 1);

    // Done reaches the tiles that scrolled away too.
    tapBarItem(list()->editBarButtonItem());
    // Scrolled back to the top after Done, tile 5 must have left edit mode too.
    grid->setContentOffset(QPointF());
    driver().runPending();
    EXPECT_FALSE(tile(*grid, 5)->editMode());
    EXPECT_TRUE(tile(*grid, 5)->deleteButton()->isHidden());
}

TEST_F(PLNXMovieListGridTest, aTurnRestylesTheTilesOffScreenForTheNewRows)
{
    using S = PLNXMovieGridViewCell::Style;
    launch();
    auto grid = gridInList();
    driver().turnDevice(DeviceOrientation::LandscapeLeft);
    ASSERT_EQ(grid->numberOfColumns(), 2);
    // With two columns in landscape, the third row, tiles 4 and 5, is still below the screen.
    ASSERT_FALSE(isOnScreen(*grid, 4));

    scrollToTheEnd(*grid);
    ASSERT_TRUE(isOnScreen(*grid, 5));
    // Even indices are Left and odd ones Right, including the tiles scrolled into view.
    for (int index = 0; index < 6; ++index)
        EXPECT_EQ(tile(*grid, index)->style(), index % 2 == 0 ? S::Left : S::Right) << "tile " << index;
    saveSnapshotForViewing(driver(), "pellucine-grid-landscape");

    driver().turnDevice(DeviceOrientation::Portrait);
    EXPECT_EQ(grid->numberOfColumns(), 1);
    // Back at one column, every tile loses its style, whether on screen or not.
    for (int index = 0; index < 6; ++index)
        EXPECT_EQ(tile(*grid, index)->style(), S::None) << "tile " << index;
}

TEST_F(PLNXMovieListGridTest, theGridBackgroundFollowsTheOrientation)
{
    launch();
    auto grid = gridOfWidth(480);
    struct Case {
        InterfaceOrientation orientation;
        const char* image;
    };
    const Case cases[] = {
        { InterfaceOrientation::LandscapeLeft, PLNXMovieListViewController::gridBackgroundLandscape },
        { InterfaceOrientation::Portrait, PLNXMovieListViewController::gridBackgroundPortrait },
        { InterfaceOrientation::LandscapeRight, PLNXMovieListViewController::gridBackgroundLandscape },
        { InterfaceOrientation::PortraitUpsideDown, PLNXMovieListViewController::gridBackgroundPortrait },
    };
    for (const auto& c : cases) {
        list()->setBackgroundForOrientation(c.orientation);
        const QImage expected = Image::named(c.image).qimage();
        // A missing picture loads as null, which would make the comparison below meaningless.
        ASSERT_FALSE(expected.isNull()) << c.image;
        EXPECT_EQ(grid->backgroundView()->backgroundPattern(), expected) << c.image;
    }
}

TEST_F(PLNXMovieListGridTest, aTappedTileGlowsZoomsAndThenPlaysItsFile)
{
    launch();
    // The grid inside the view that the selection zoom enlarges.
    auto zoomed = std::make_shared<View>(list()->view()->bounds());
    list()->view()->addSubview(zoomed);
    // The list zooms the view it is given here, not the grid.
    list()->setAnimatedView(zoomed);
    auto grid = gridOfWidth(320);
    grid->setFrame(zoomed->bounds());
    zoomed->addSubview(grid);
    driver().runPending();

    // In edit mode a tap does nothing.
    list()->toggleEditMode();
    // In edit mode, a tap leaves the top controller and the poster's opacity as they were.
    driver().tap(*tile(*grid, 0)->posterImageView());
    driver().advance(1.0);
    EXPECT_EQ(navigation()->topViewController(), list());
    EXPECT_EQ(tile(*grid, 0)->posterImageView()->alpha(), 1);
    list()->toggleEditMode();
    driver().advance(1.0);

    auto chosen = tile(*grid, 0);
    driver().tap(*chosen->posterImageView());
    EXPECT_TRUE(chosen->isShowingGlow());
    // White at alpha 51, one fifth of 255, with a shadow radius of 40.
    EXPECT_EQ(chosen->selectionGlowColor(), QColor(255, 255, 255, 51));
    EXPECT_EQ(chosen->selectionGlowShadowRadius(), 40);
    EXPECT_EQ(chosen->contentView()->backgroundColor(), QColor(Qt::black));
    // The overlay, the poster and the progress mark all fade out, leaving the black content view
    // to glow.
    for (View* faded : { static_cast<View*>(chosen->overlayImageView().get()), static_cast<View*>(chosen->posterImageView().get()),
             static_cast<View*>(chosen->progressView().get()) })
        EXPECT_EQ(faded->alpha(), 0);
    // Converted into the zoomed view's coordinates so it can be measured against that view's
    // centre.
    const QPointF posterCentre = zoomed->convertPointFromView(chosen->posterImageView()->center(), chosen->contentView().get());
    EXPECT_EQ(zoomed->transform().m11(), PLNXMovieListViewController::gridSelectionZoom);
    // A view turns about its centre: the poster's centre comes to the middle, four times larger.
    const QPointF fromMiddle = posterCentre - zoomed->bounds().center();
    // Mapping the poster's offset from the middle gives (0, 0), so the transform's translation
    // cancels that offset exactly.
    EXPECT_EQ(zoomed->transform().map(fromMiddle), QPointF(0, 0));
    saveSnapshotForViewing(driver(), "pellucine-grid-selection");
    EXPECT_EQ(navigation()->topViewController(), list()) << "the file plays once the zoom is over";

    // The player is on top only after the zoom's duration plus a 0.1 s margin, and it plays the
    // tile's file.
    driver().advance(PLNXMovieListViewController::gridSelectionDuration + 0.1);
    auto player = std::dynamic_pointer_cast<PLNXMovieViewController>(navigation()->topViewController());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->url(), chosen->file()->url());

    // Back on the list the tile is deselected and looks as before.
    navigation()->popViewControllerAnimated(false);
    driver().advance(1.0);
    // No item stays selected, and the zoom's transform is undone.
    EXPECT_FALSE(grid->indexOfSelectedItem());
    EXPECT_FALSE(chosen->isShowingGlow());
    EXPECT_EQ(chosen->posterImageView()->alpha(), 1);
    EXPECT_TRUE(zoomed->transform().isIdentity());
    // The tile's own colour shows again beside the poster, below the texts.
    driver().runPending();
    // Mapped from the tile's coordinates to a pixel of the driver's screen snapshot.
    const QPoint besidePoster = TestDriver::screenPoint(*chosen, QPointF(10, 170)).toPoint();
    EXPECT_EQ(QColor(driver().snapshot().pixel(besidePoster)), PLNXMovieGridViewCell::backgroundColorValue);
    saveSnapshotForViewing(driver(), "pellucine-grid-deselected");
}

}
