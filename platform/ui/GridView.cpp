/*
 * Lays the data source's tiles out in rows of as many columns as the tile width fits, centres them
 * across the grid, and turns a touch that begins on a tile into its selection when the touch ends.
 * reloadData first moves every current tile into the reuse pool, so the data source's calls to
 * dequeueReusableCellWithIdentifier can hand them back, then placeCells sets each frame and the
 * scrollable height. layoutSubviews re-places tiles only when the column count changes. The
 * selection is kept as an index, and the touched tile is held weakly between touchesBegan and
 * touchesEnded.
 */
#include "platform/ui/GridView.h"

#include "platform/ui/GridViewCell.h"
#include "platform/ui/GridViewDataSource.h"
#include "platform/ui/GridViewDelegate.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

GridView::GridView(const QRectF& frame)
    : ScrollView(frame)
{
    m_backgroundView = std::make_shared<View>(bounds());
    // The background takes no touches itself.
    m_backgroundView->setUserInteractionEnabled(false);
    addSubview(m_backgroundView);
    setAlwaysBounceVertical(true);
}

GridView::~GridView() = default;

void GridView::reloadData()
{
    // Holds a strong reference to the grid until return, so a data source callback that drops the
    // grid's other owners cannot destroy it mid-reload.
    auto keepAlive = sharedView();
    for (auto& cell : m_cells) {
        cell->removeFromSuperview();
        cell->setSelected(false);
        m_reusable.push_back(cell);
    }
    m_cells.clear();
    // Both refer to tiles that are being replaced, so they are cleared along with them.
    m_selected.reset();
    m_pressed.reset();
    auto source = m_dataSource.lock();
    if (!source) {
        // With no data source the grid ends up empty; placeCells still runs with the tile size
        // from the last reload.
        placeCells();
        return;
    }
    // Fetched before the columns because columnsForWidth divides by the tile width.
    m_cellSize = source->portraitGridCellSizeForGridView(*this);
    // The data source styles tiles by the columns they will stand in.
    m_columns = columnsForWidth(bounds().width());
    const int count = std::max(0, source->numberOfItemsInGridView(*this));
    for (int index = 0; index < count; ++index) {
        auto cell = source->gridViewCellForItemAtIndex(*this, index);
        // A null tile is skipped, so later tiles take a grid index one lower than their data
        // source index.
        if (!cell)
            continue;
        // Takes a pooled tile out of the pool even when the data source returned it without
        // dequeuing, so it cannot be handed out a second time.
        std::erase(m_reusable, cell);
        m_cells.push_back(cell);
        addSubview(cell);
    }
    placeCells();
}

void GridView::placeCells()
{
    const double width = bounds().width();
    m_columns = columnsForWidth(width);
    for (int index = 0; index < int(m_cells.size()); ++index)
        m_cells[size_t(index)]->setFrame(rectForItemAtIndex(index));
    // Rounds up so a partial last row counts: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (int(m_cells.size()) + m_columns - 1) / m_columns;
    setContentSize(QSizeF(width, rows * m_cellSize.height()));
}

int GridView::columnsForWidth(double width) const
{
    // For example, a 320-wide grid with 100-wide tiles gets floor(3.2) = 3 columns; a narrower
    // grid or a zero tile width still gets 1.
    return m_cellSize.width() > 0 ? std::max(1, int(std::floor(width / m_cellSize.width()))) : 1;
}

QRectF GridView::rectForItemAtIndex(int index) const
{
    // The columns share the width left over equally on both sides of the tiles.
    const double spare = std::max(0.0, bounds().width() - m_columns * m_cellSize.width());
    // With width 320 and 3 columns of 100, spare is 20 and left is 10, so index 4 (column 1, row
    // 1) lands at x 110. A tile wider than the grid gives spare 0, so tiles start at the left
    // edge.
    const double left = spare / 2;
    return QRectF(QPointF(left + (index % m_columns) * m_cellSize.width(), (index / m_columns) * m_cellSize.height()), m_cellSize);
}

void GridView::layoutSubviews()
{
    // The background stays where the grid is while the tiles scroll.
    m_backgroundView->setFrame(bounds());
    // Tiles added by reloadData go on top, so the background is pushed behind them on each layout.
    sendSubviewToBack(m_backgroundView.get());
    // A width change that keeps the column count leaves tile frames as they are.
    if (columnsForWidth(bounds().width()) != m_columns)
        placeCells();
}

std::shared_ptr<GridViewCell> GridView::cellForItemAtIndex(int index) const
{
    return index >= 0 && index < int(m_cells.size()) ? m_cells[size_t(index)] : nullptr;
}

std::vector<std::shared_ptr<GridViewCell>> GridView::visibleCells() const
{
    std::vector<std::shared_ptr<GridViewCell>> visible;
    // Bounds are the scrolled viewport in content coordinates, so this keeps tiles at least partly
    // on screen.
    for (auto& cell : m_cells)
        if (cell->frame().intersects(bounds()))
            visible.push_back(cell);
    return visible;
}

std::optional<int> GridView::indexForCell(const GridViewCell& cell) const
{
    // Matches by address, not by content.
    auto found = std::find_if(m_cells.begin(), m_cells.end(), [&](auto& listed) { return listed.get() == &cell; });
    return found == m_cells.end() ? std::nullopt : std::optional<int>(int(found - m_cells.begin()));
}

std::shared_ptr<GridViewCell> GridView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    // Takes the first pooled tile with that identifier; returns null when none is pooled, leaving
    // the data source to make a new tile.
    auto found = std::find_if(m_reusable.begin(), m_reusable.end(), [&](auto& cell) { return cell->reuseIdentifier() == identifier; });
    if (found == m_reusable.end())
        return nullptr;
    auto cell = *found;
    m_reusable.erase(found);
    cell->prepareForReuse();
    return cell;
}

void GridView::selectItemAtIndex(int index)
{
    // The tile selected before is deselected without a delegate report.
    if (m_selected)
        if (auto previous = cellForItemAtIndex(*m_selected))
            previous->setSelected(false);
    // An out-of-range index leaves nothing selected.
    m_selected.reset();
    if (auto cell = cellForItemAtIndex(index)) {
        cell->setSelected(true);
        m_selected = index;
    }
}

void GridView::deselectItemAtIndex(int index)
{
    auto keepAlive = sharedView();
    if (auto cell = cellForItemAtIndex(index))
        cell->setSelected(false);
    if (m_selected == index)
        m_selected.reset();
    // The delegate is told even when the index was not selected or is out of range.
    if (auto delegate = m_gridDelegate.lock())
        delegate->gridViewDidDeselectItemAtIndex(*this, index);
}

void GridView::touchesBegan(const TouchSet& touches, const Event&)
{
    m_pressed.reset();
    Touch* touch = touches.anyObject();
    if (!touch)
        return;
    // Climbs from the touched view to the ancestor that is a direct subview of the grid; only if
    // that ancestor is a tile does it become pressed, so a touch on the background presses
    // nothing.
    for (auto view = touch->view(); view; view = view->superview()) {
        if (view->superview().get() == this) {
            if (auto cell = std::dynamic_pointer_cast<GridViewCell>(view))
                m_pressed = cell;
            return;
        }
    }
}

void GridView::touchesEnded(const TouchSet&, const Event&)
{
    auto pressed = m_pressed.lock();
    m_pressed.reset();
    if (!pressed)
        return;
    // A tile that is still alive in the reuse pool after a reload is no longer in m_cells, so it
    // selects nothing.
    auto index = indexForCell(*pressed);
    if (!index)
        return;
    auto keepAlive = sharedView();
    selectItemAtIndex(*index);
    if (auto delegate = m_gridDelegate.lock())
        delegate->gridViewDidSelectItemAtIndex(*this, *index);
}

void GridView::touchesCancelled(const TouchSet&, const Event&)
{
    m_pressed.reset();
}
