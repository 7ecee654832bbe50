#pragma once

// The movie list: every catalogued video file that is on disk, by title, one
// PLNXMovieTableViewCell a row over a tiled background. Tapping a row plays the file in the
// video player (pushed); swiping a row, or the Edit button's delete controls, deletes the
// file from disk at once; the About button shows the About screen. While the list is empty
// the empty-library screen covers it; the next reload that finds files takes it away.
//
// The media library's work queue (thumbnails, parsing) runs only while the list is on screen.
// Main thread only.

#include "platform/ui/Application.h"
#include "platform/ui/GridViewDataSource.h"
#include "platform/ui/GridViewDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <QTransform>

#include <functional>
#include <memory>
#include <vector>

class BarButtonItem;
class GridView;
class PLNXMovieGridViewCell;
class PLNXNoMediaViewController;
class QBFile;
class QBLibraryScan;
class TableView;
class View;

class PLNXMovieListViewController : public ViewController,
                                    public TableViewDataSource,
                                    public TableViewDelegate,
                                    public GridViewDataSource,
                                    public GridViewDelegate {
public:
    static constexpr const char* tableCellIdentifier = "PLNXMovieListTableCellIdentifier";
    static constexpr const char* gridCellIdentifier = "PLNXMovieListGridCellIdentifier";
    static constexpr const char* movieSelectionAnimation = "PLNXMovieListViewControllerMovieSelectionAnimation";
    static constexpr const char* gridBackgroundLandscape = "PLNXMovieListBackgroundLandscape.png";
    static constexpr const char* gridBackgroundPortrait = "PLNXMovieListBackgroundPortrait.png";
    static constexpr double gridSelectionDuration = 0.3;
    // How far the selection zoom enlarges the poster.
    static constexpr double gridSelectionZoom = 4;

    // The overlay style of the grid tile at `index` in rows of `columns` (see
    // PLNXMovieGridViewCell::Style): left, centre, right in threes, left and right in twos,
    // none otherwise.
    static int styleForCellAtIndex(int index, int columns);
    // The same for a tile of `gridView`, by its number of columns.
    static int styleForCellAtIndex(int index, const GridView& gridView);

    PLNXMovieListViewController();
    ~PLNXMovieListViewController() override;

    const std::shared_ptr<TableView>& tableView() const { return m_tableView; }
    // The grid layout of the list. The view loads without one and nothing in the program sets
    // one; with a grid the list fills it, keeps its tiles' styles and edit mode, and plays a
    // chosen tile after the selection zoom.
    const std::shared_ptr<GridView>& gridView() const { return m_gridView; }
    void setGridView(std::shared_ptr<GridView> gridView);
    const std::vector<std::shared_ptr<QBFile>>& allMedia() const { return m_allMedia; }
    const std::shared_ptr<PLNXNoMediaViewController>& noMediaViewController() const { return m_noMediaViewController; }
    const std::shared_ptr<BarButtonItem>& editBarButtonItem() const { return m_editBarButtonItem; }
    const std::shared_ptr<BarButtonItem>& aboutBarButtonItem() const { return m_aboutBarButtonItem; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }
    // The list's background follows the way the device is held, chosen before the turn.
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;
    // After a turn the grid's tiles take the styles of their places in the new rows.
    void didRotateFromInterfaceOrientation(InterfaceOrientation fromOrientation) override;

    // Brings the catalogue up to date with the disk, a slice per turn of the main loop
    // (QBLibraryScan::startUpdatePass), and then shows its files.
    void reloadMedia();
    // Shows the catalogue's files as an update pass that has just ended left them.
    void showUpdatedMedia();
    // Removes the file from disk and its row from the list; its record stays in the catalogue
    // and drops out at the next update.
    void deleteFile(const std::shared_ptr<QBFile>& file);
    // Actions of the Edit and About buttons.
    void toggleEditMode();
    void showAboutScreen();
    void setEditMode(bool editMode);
    bool isInEditMode() const;
    // The list's (and a grid's) background for an orientation: a tiled pattern for portrait
    // and one for landscape.
    void setBackgroundForOrientation(InterfaceOrientation orientation);
    // After a turn every tile, on screen or not, takes the style of its place in the new rows.
    void restyleGridCells();
    // Shows the empty-library screen over an empty list, or takes it away from a full one.
    void presentNoMediaViewControllerIfNeeded();
    // Takes the empty-library screen away (for a screen that must go in front); it comes back
    // when the list shows again and is still empty.
    void dismissNoMediaViewController();
    bool isShowingNoMediaViewController();

    // TableViewDataSource
    int numberOfRowsInSection(TableView&, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    bool respondsToCommitEditingStyle() const override { return true; }
    void commitEditingStyle(TableView& tableView, TableViewCellEditingStyle style, const IndexPath& indexPath) override;

    // TableViewDelegate
    void willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override;
    TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath&) override
    {
        return TableViewCellEditingStyle::Delete;
    }

    // GridViewDataSource
    int numberOfItemsInGridView(GridView&) override { return int(m_allMedia.size()); }
    std::shared_ptr<GridViewCell> gridViewCellForItemAtIndex(GridView& gridView, int index) override;
    QSizeF portraitGridCellSizeForGridView(GridView&) override;

    // GridViewDelegate: a chosen tile zooms its poster and then plays; deselection undoes the
    // zoom's look.
    void gridViewDidSelectItemAtIndex(GridView& gridView, int index) override;
    void gridViewDidDeselectItemAtIndex(GridView& gridView, int index) override;
    void animationDidStop(const std::string& animationID, bool finished, const std::shared_ptr<QBFile>& file);

    // The view the grid's selection zoom moves; the list has none.
    std::shared_ptr<View> animatedView() const { return m_animatedView; }
    // Tests: a view to zoom.
    void setAnimatedView(std::shared_ptr<View> view) { m_animatedView = std::move(view); }

private:
    // Who presents the list's modal screens: its navigation controller, else the list.
    std::shared_ptr<ViewController> modalPresenter();
    void buildTable();
    void playFile(const std::shared_ptr<QBFile>& file, bool animated);
    void forEachGridTile(const std::function<void(PLNXMovieGridViewCell& tile, int index)>& action);

    std::shared_ptr<TableView> m_tableView;
    std::shared_ptr<GridView> m_gridView;
    std::shared_ptr<View> m_animatedView;
    std::vector<std::shared_ptr<QBFile>> m_allMedia;
    std::shared_ptr<QBLibraryScan> m_updatePass;
    QTransform m_lastTransform;
    std::shared_ptr<PLNXNoMediaViewController> m_noMediaViewController;
    std::shared_ptr<BarButtonItem> m_editBarButtonItem;
    std::shared_ptr<BarButtonItem> m_aboutBarButtonItem;
};
