/*
 * Runs the movie list screen. viewDidLoad builds the table, turns edit mode off, makes the
 * empty-library screen and starts a library update pass. That pass's callback refills m_allMedia
 * and reloads the table and the optional grid. m_allMedia is the single source of rows for both; a
 * deletion removes the file from it and then updates the views. The empty-library screen is
 * presented or dismissed after each reload and deletion, and once more after the list appears. On
 * the grid, tile styles follow the column count, edit mode is shared through the Edit button's
 * style, and a selected tile's poster zooms before the player is pushed when that animation
 * finishes.
 */
#include "Pellucine/PLNXMovieListViewController.h"

#include "Classes/PLNXMovieViewController.h"
#include "MediaLibrary/QBFile.h"
#include "MediaLibrary/QBLibraryScan.h"
#include "MediaLibrary/QBMediaLibrary.h"
#include "Pellucine/PLNXAboutViewController.h"
#include "Pellucine/PLNXMovieGridViewCell.h"
#include "Pellucine/PLNXMovieTableViewCell.h"
#include "Pellucine/PLNXNoMediaViewController.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GridView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewAnimation.h"
#include "Pellucine/PLNXCircularProgressView.h"

#include <algorithm>

namespace {

constexpr const char* kBackgroundPattern = "PLNXBackgroundPattern.png";
// isInEditMode reads the Edit button's style, so these two styles are the edit-mode state itself.
constexpr BarButtonItemStyle kEditModeOnStyle = BarButtonItemStyle::Done;
constexpr BarButtonItemStyle kEditModeOffStyle = BarButtonItemStyle::Plain;

// Pattern views for the table's ends; they stretch in width only.
std::shared_ptr<View> patternView(const QRectF& frame)
{
    auto view = std::make_shared<View>(frame);
    view->setBackgroundPattern(Image::named(kBackgroundPattern).qimage());
    view->setAutoresizingMask(AutoresizingFlexibleWidth);
    return view;
}

}

// Three columns cycle Left, Center, Right (index 4 gives Center). Two columns alternate Left and
// Right. Any other count, one column included, gives None.
int PLNXMovieListViewController::styleForCellAtIndex(int index, int columns)
{
    switch (columns) {
    case 3:
        return index % 3;
    case 2:
        return index % 2 == 0 ? PLNXMovieGridViewCell::Left : PLNXMovieGridViewCell::Right;
    default:
        return PLNXMovieGridViewCell::None;
    }
}

int PLNXMovieListViewController::styleForCellAtIndex(int index, const GridView& gridView)
{
    return styleForCellAtIndex(index, gridView.numberOfColumns());
}

PLNXMovieListViewController::PLNXMovieListViewController() { setTitle("Pellucine"); }

PLNXMovieListViewController::~PLNXMovieListViewController() = default;

void PLNXMovieListViewController::loadView()
{
    ViewController::loadView();
    // What the screen's interface file supplies: the Edit button on the left, About on the right.
    std::weak_ptr<ViewController> weakSelf = sharedController();
    // Turns a member function into a bar button action that calls it only while the controller
    // still exists.
    auto withSelf = [weakSelf](void (PLNXMovieListViewController::*action)()) {
        return [weakSelf, action](BarButtonItem&) {
            if (auto self = std::static_pointer_cast<PLNXMovieListViewController>(weakSelf.lock()))
                ((*self).*action)();
        };
    };
    m_editBarButtonItem = std::make_shared<BarButtonItem>("Edit", kEditModeOffStyle, withSelf(&PLNXMovieListViewController::toggleEditMode));
    m_aboutBarButtonItem = std::make_shared<BarButtonItem>("About", BarButtonItemStyle::Bordered,
        withSelf(&PLNXMovieListViewController::showAboutScreen));
    navigationItem()->setLeftBarButtonItem(m_editBarButtonItem);
    navigationItem()->setRightBarButtonItem(m_aboutBarButtonItem);
}

void PLNXMovieListViewController::viewDidLoad()
{
    // The table has to exist before setEditMode and before the update pass reloads it.
    buildTable();
    // The Edit button exists from loadView, so this sets its title to "Edit" and its style to
    // Plain.
    setEditMode(false);
    // The identity transform is what a non-animated viewDidAppear restores until a disappearance
    // saves another.
    m_lastTransform = QTransform();
    // Made before the update pass, so an empty library found by the pass can present it.
    m_noMediaViewController = std::make_shared<PLNXNoMediaViewController>();
    reloadMedia();
}

void PLNXMovieListViewController::buildTable()
{
    auto root = view();
    const QRectF bounds = root->bounds();
    m_tableView = std::make_shared<TableView>(bounds, TableViewStyle::Plain);
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_tableView->setRowHeight(PLNXMovieTableViewCell::cellHeight());
    auto self = std::static_pointer_cast<PLNXMovieListViewController>(sharedController());
    // Data source and delegate are handed over as weak pointers.
    m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_tableView->setBackgroundPattern(Image::named(kBackgroundPattern).qimage());
    m_tableView->setOpaque(false);

    // Pattern above the first row and below the last, out of reach of the resting list, so a
    // pull beyond either end still shows the background moving with the rows.
    const double beyond = 2 * std::max(bounds.width(), bounds.height());
    // With the content inset negative by the pattern height at each end, the header and footer lie
    // outside the resting scroll range. The offset starts the view at the first row. A 768 x 1024
    // view gives 2048 points of pattern at each end.
    m_tableView->setTableHeaderView(patternView(QRectF(0, 0, bounds.width(), beyond)));
    m_tableView->setTableFooterView(patternView(QRectF(0, 0, bounds.width(), beyond)));
    m_tableView->setContentInset(EdgeInsets { -beyond, 0, -beyond, 0 });
    m_tableView->setContentOffset(QPointF(0, beyond));
    root->addSubview(m_tableView);
}

void PLNXMovieListViewController::reloadMedia()
{
    // Over a catalogue of thousands of files the pass at once would hold the main thread for
    // a noticeable while as the screen loads; a slice per turn of the loop it does not.
    std::weak_ptr<PLNXMovieListViewController> weak = std::static_pointer_cast<PLNXMovieListViewController>(sharedController());
    // The pass is kept in m_updatePass, and its callback holds the controller weakly.
    m_updatePass = QBLibraryScan::startUpdatePass([weak] {
        if (auto self = weak.lock())
            self->showUpdatedMedia();
    });
}

void PLNXMovieListViewController::showUpdatedMedia()
{
    // A fetch that gives no value shows as an empty library.
    m_allMedia = QBFile::allFiles().value_or(std::vector<std::shared_ptr<QBFile>> {});
    if (m_tableView)
        m_tableView->reloadData();
    if (m_gridView)
        m_gridView->reloadData();
    presentNoMediaViewControllerIfNeeded();
}

void PLNXMovieListViewController::deleteFile(const std::shared_ptr<QBFile>& file)
{
    // A null file, or one not in the list (a second delete of the same file, say), is ignored.
    if (!file)
        return;
    auto found = std::find(m_allMedia.begin(), m_allMedia.end(), file);
    if (found == m_allMedia.end())
        return;
    const int position = int(found - m_allMedia.begin());
    // A file that cannot be removed still leaves the list; it comes back at the next reload.
    FileSystem::removeItem(file->path());
    m_allMedia.erase(found);
    // m_allMedia loses the file before the row goes, so the row count the table asks for next
    // already matches.
    m_tableView->deleteRowsAtIndexPaths({ IndexPath::forRow(position, 0) }, TableViewRowAnimation::Fade);
    if (m_gridView)
        m_gridView->reloadData();
    // Every row after the deleted one moved up by one, so its even/odd look is set again. Rows
    // that have no cell are skipped.
    for (int row = position; row < int(m_allMedia.size()); ++row) {
        if (auto cell = std::dynamic_pointer_cast<PLNXMovieTableViewCell>(m_tableView->cellForRowAtIndexPath(IndexPath::forRow(row, 0))))
            cell->setEven(row % 2 == 0);
    }
    presentNoMediaViewControllerIfNeeded();
}

// Toggles against the state read from the Edit button.
void PLNXMovieListViewController::toggleEditMode() { setEditMode(!isInEditMode()); }

void PLNXMovieListViewController::showAboutScreen()
{
    if (auto navigation = navigationController())
        navigation->pushViewController(std::make_shared<PLNXAboutViewController>(), true);
}

void PLNXMovieListViewController::setEditMode(bool editMode)
{
    if (m_tableView)
        m_tableView->setEditing(editMode, true);
    // Every tile, not only those on screen: one scrolled into view later must not play.
    forEachGridTile([editMode](PLNXMovieGridViewCell& tile, int) { tile.setEditMode(editMode); });
    // Before loadView there is no button. The views still change, but isInEditMode keeps answering
    // false.
    if (!m_editBarButtonItem)
        return;
    m_editBarButtonItem->setStyle(editMode ? kEditModeOnStyle : kEditModeOffStyle);
    m_editBarButtonItem->setTitle(editMode ? "Done" : "Edit");
}

bool PLNXMovieListViewController::isInEditMode() const
{
    return m_editBarButtonItem && m_editBarButtonItem->style() == kEditModeOnStyle;
}

std::shared_ptr<ViewController> PLNXMovieListViewController::modalPresenter()
{
    // As on the phone, a screen inside a navigation controller presents through it.
    if (auto navigation = navigationController())
        return navigation;
    return sharedController();
}

bool PLNXMovieListViewController::isShowingNoMediaViewController()
{
    // Only this very empty-library screen counts; any other presented screen does not.
    return m_noMediaViewController && modalPresenter()->presentedViewController() == m_noMediaViewController;
}

void PLNXMovieListViewController::presentNoMediaViewControllerIfNeeded()
{
    auto presenter = modalPresenter();
    if (m_allMedia.empty() && m_noMediaViewController) {
        // A screen in front of the list (the player of a launch URL, a pushed screen) stays
        // there; the empty-library screen comes when the list shows again.
        auto navigation = navigationController();
        const bool listInFront = !navigation || navigation->topViewController().get() == this;
        const bool onScreen = isViewLoaded() && view()->window();
        // Presented without animation, and only when the view is in a window and nothing else is
        // presented.
        if (onScreen && listInFront && !presenter->presentedViewController())
            presenter->presentModalViewController(m_noMediaViewController, false);
        return;
    }
    // Only the empty-library screen goes: a player opened from a launch URL keeps playing.
    dismissNoMediaViewController();
}

void PLNXMovieListViewController::dismissNoMediaViewController()
{
    if (isShowingNoMediaViewController())
        modalPresenter()->dismissModalViewControllerAnimated(false);
}

void PLNXMovieListViewController::willRotateToInterfaceOrientation(InterfaceOrientation orientation, double)
{
    // The pattern is switched before the rotation so it turns with the views.
    setBackgroundForOrientation(orientation);
}

void PLNXMovieListViewController::didRotateFromInterfaceOrientation(InterfaceOrientation)
{
    // After rotation the column count may differ, so every tile's style is picked again.
    restyleGridCells();
}

void PLNXMovieListViewController::viewWillAppear(bool animated)
{
    setBackgroundForOrientation(interfaceOrientation());
    if (!m_tableView)
        return;
    // The row that opened the player is deselected when the list shows again.
    if (auto selected = m_tableView->indexPathForSelectedRow())
        m_tableView->deselectRowAtIndexPath(*selected, animated);
}

void PLNXMovieListViewController::viewDidAppear(bool animated)
{
    QBMediaLibrary::sharedMediaLibrary()->libraryDidAppear();
    // A non-animated appearance puts back the transform that viewWillDisappear saved and cleared.
    if (!animated) {
        if (auto animated = animatedView())
            animated->setTransform(m_lastTransform);
    }
    if (m_gridView) {
        if (auto selected = m_gridView->indexOfSelectedItem())
            m_gridView->deselectItemAtIndex(*selected);
    }
    // An empty list that a player or another screen covered gets its empty-library screen
    // back, once whatever made the list show again (a screen that had to go in front of the
    // empty-library screen, say) has finished.
    std::weak_ptr<ViewController> weakSelf = sharedController();
    // Deferred to a later turn of the main loop, after the appearance has finished.
    dispatchAsyncMain([weakSelf] {
        if (auto self = std::static_pointer_cast<PLNXMovieListViewController>(weakSelf.lock()))
            self->presentNoMediaViewControllerIfNeeded();
    });
}

void PLNXMovieListViewController::viewWillDisappear(bool animated)
{
    // Only a non-animated disappearance saves the zoom and resets the view, for viewDidAppear to
    // put back.
    if (animated)
        return;
    if (auto view = animatedView()) {
        m_lastTransform = view->transform();
        view->setTransform(QTransform());
    }
}

void PLNXMovieListViewController::viewDidDisappear(bool) { QBMediaLibrary::sharedMediaLibrary()->libraryDidDisappear(); }

// Only section 0 has rows.
int PLNXMovieListViewController::numberOfRowsInSection(TableView&, int section) { return section == 0 ? int(m_allMedia.size()) : 0; }

std::shared_ptr<TableViewCell> PLNXMovieListViewController::cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    // A reused cell if one is waiting, otherwise a new one.
    auto cell = std::dynamic_pointer_cast<PLNXMovieTableViewCell>(tableView.dequeueReusableCellWithIdentifier(tableCellIdentifier));
    if (!cell)
        cell = PLNXMovieTableViewCell::cellWithReuseIdentifier(tableCellIdentifier);
    if (indexPath.row >= 0 && indexPath.row < int(m_allMedia.size()))
        cell->setFile(m_allMedia[size_t(indexPath.row)]);
    return cell;
}

void PLNXMovieListViewController::commitEditingStyle(TableView& tableView, TableViewCellEditingStyle style, const IndexPath& indexPath)
{
    // Acts only on deletions in this controller's own table.
    if (&tableView != m_tableView.get() || style != TableViewCellEditingStyle::Delete)
        return;
    if (indexPath.row >= 0 && indexPath.row < int(m_allMedia.size()))
        deleteFile(m_allMedia[size_t(indexPath.row)]);
}

void PLNXMovieListViewController::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& indexPath)
{
    // Alternate looks follow the row's parity.
    if (auto movieCell = dynamic_cast<PLNXMovieTableViewCell*>(&cell))
        movieCell->setEven(indexPath.row % 2 == 0);
}

void PLNXMovieListViewController::didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath)
{
    if (indexPath.row >= 0 && indexPath.row < int(m_allMedia.size()))
        playFile(m_allMedia[size_t(indexPath.row)], true);
}

void PLNXMovieListViewController::playFile(const std::shared_ptr<QBFile>& file, bool animated)
{
    auto navigation = navigationController();
    // Without a navigation controller there is nowhere to push the player, so nothing happens.
    if (!navigation)
        return;
    auto player = std::make_shared<PLNXMovieViewController>();
    // Callers pass a non-null file: a row of m_allMedia, or the file the selection zoom still
    // holds.
    player->setUrl(file->url());
    navigation->pushViewController(player, animated);
}

// The grid layout.

void PLNXMovieListViewController::setGridView(std::shared_ptr<GridView> gridView)
{
    // A null grid just clears it; the grid-related paths all check m_gridView first.
    m_gridView = std::move(gridView);
    if (!m_gridView)
        return;
    auto self = std::static_pointer_cast<PLNXMovieListViewController>(sharedController());
    m_gridView->setDataSource(std::weak_ptr<GridViewDataSource>(self));
    m_gridView->setGridDelegate(std::weak_ptr<GridViewDelegate>(self));
    m_gridView->reloadData();
}

void PLNXMovieListViewController::setBackgroundForOrientation(InterfaceOrientation orientation)
{
    // Landscape and portrait each have their own pattern.
    const QImage pattern = Image::named(isLandscape(orientation) ? gridBackgroundLandscape : gridBackgroundPortrait).qimage();
    if (m_gridView)
        m_gridView->backgroundView()->setBackgroundPattern(pattern);
    // The list shows as a table, so the table takes the way-the-device-is-held background too;
    // the pattern beyond either end of the rows moves with them, so it changes as well.
    if (!m_tableView)
        return;
    m_tableView->setBackgroundPattern(pattern);
    for (const auto& beyond : { m_tableView->tableHeaderView(), m_tableView->tableFooterView() })
        if (beyond)
            beyond->setBackgroundPattern(pattern);
}

void PLNXMovieListViewController::restyleGridCells()
{
    if (!m_gridView)
        return;
    // The rows are counted as the grid lays its tiles out at its new width.
    m_gridView->layoutIfNeeded();
    // The lambda captures this safely because forEachGridTile calls it before returning.
    forEachGridTile([this](PLNXMovieGridViewCell& tile, int index) { tile.setStyle(styleForCellAtIndex(index, *m_gridView)); });
}

void PLNXMovieListViewController::forEachGridTile(const std::function<void(PLNXMovieGridViewCell&, int)>& action)
{
    if (!m_gridView)
        return;
    // Indices whose cell is not a PLNXMovieGridViewCell are skipped.
    for (int index = 0; index < m_gridView->numberOfItems(); ++index)
        if (auto tile = std::dynamic_pointer_cast<PLNXMovieGridViewCell>(m_gridView->cellForItemAtIndex(index)))
            action(*tile, index);
}

std::shared_ptr<GridViewCell> PLNXMovieListViewController::gridViewCellForItemAtIndex(GridView& gridView, int index)
{
    auto cell = std::dynamic_pointer_cast<PLNXMovieGridViewCell>(gridView.dequeueReusableCellWithIdentifier(gridCellIdentifier));
    if (!cell)
        cell = PLNXMovieGridViewCell::cellWithReuseIdentifier(gridCellIdentifier);
    // Style, file, edit mode and list are set every time, because a reused tile still carries its
    // previous item's. An out-of-range index gets no file.
    cell->setStyle(styleForCellAtIndex(index, gridView));
    cell->setFile(index >= 0 && index < int(m_allMedia.size()) ? m_allMedia[size_t(index)] : nullptr);
    cell->setEditMode(isInEditMode());
    cell->setMovieList(std::static_pointer_cast<PLNXMovieListViewController>(sharedController()));
    return cell;
}

QSizeF PLNXMovieListViewController::portraitGridCellSizeForGridView(GridView&)
{
    return PLNXMovieGridViewCell::cellSize();
}

void PLNXMovieListViewController::gridViewDidSelectItemAtIndex(GridView& gridView, int index)
{
    auto cell = std::dynamic_pointer_cast<PLNXMovieGridViewCell>(gridView.cellForItemAtIndex(index));
    // In edit mode, tapping a tile does not play it.
    if (!cell || cell->editMode())
        return;
    std::weak_ptr<ViewController> weakSelf = sharedController();
    // The file is held weakly; if it is gone by the end of the zoom, nothing plays.
    std::weak_ptr<QBFile> weakFile = cell->file();
    ViewAnimation::beginAnimations(movieSelectionAnimation, Value(index));
    ViewAnimation::setBeginsFromCurrentState(true);
    ViewAnimation::setCurve(AnimationCurve::EaseIn);
    ViewAnimation::setDuration(gridSelectionDuration);
    ViewAnimation::setDidStop([weakSelf, weakFile](const std::string& animationID, bool finished, const Value&) {
        if (auto self = std::static_pointer_cast<PLNXMovieListViewController>(weakSelf.lock()))
            self->animationDidStop(animationID, finished, weakFile.lock());
    });
    // The content goes black and the poster, overlay and progress fade out while the view zooms
    // in.
    cell->contentView()->setBackgroundColor(Qt::black);
    cell->overlayImageView()->setAlpha(0);
    cell->posterImageView()->setAlpha(0);
    cell->progressView()->setAlpha(0);
    if (auto animated = animatedView()) {
        // The poster's centre comes to the middle of the animated view, four times larger.
        const auto& poster = *cell->posterImageView();
        const QPointF centre = animated->convertPointFromView(poster.center(), poster.superview().get());
        const QRectF area = animated->bounds();
        animated->setTransform(QTransform().scale(gridSelectionZoom, gridSelectionZoom)
                .translate(area.width() / 2 - centre.x(), area.height() / 2 - centre.y()));
    }
    ViewAnimation::commitAnimations();
}

void PLNXMovieListViewController::animationDidStop(const std::string& animationID, bool finished, const std::shared_ptr<QBFile>& file)
{
    // Only a selection zoom that finished plays, and the player is pushed without animation; an
    // interrupted zoom plays nothing.
    if (animationID == movieSelectionAnimation && finished && file)
        playFile(file, false);
}

void PLNXMovieListViewController::gridViewDidDeselectItemAtIndex(GridView& gridView, int index)
{
    auto cell = std::dynamic_pointer_cast<PLNXMovieGridViewCell>(gridView.cellForItemAtIndex(index));
    // Unnamed, so its end never matches movieSelectionAnimation in animationDidStop.
    ViewAnimation::beginAnimations(std::string(), Value());
    ViewAnimation::setCurve(AnimationCurve::EaseOut);
    ViewAnimation::setDuration(gridSelectionDuration);
    if (cell) {
        cell->contentView()->setBackgroundColor(Qt::transparent);
        cell->overlayImageView()->setAlpha(1);
        cell->posterImageView()->setAlpha(1);
        cell->progressView()->setAlpha(1);
    }
    // The zoom is undone even when the tile is no longer there.
    if (auto animated = animatedView())
        animated->setTransform(QTransform());
    ViewAnimation::commitAnimations();
}
