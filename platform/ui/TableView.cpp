/*
 * Shows a scrolling table of sections and rows. A model of each section (row count, row heights,
 * titles, header and footer heights, top) is read from the data source and delegate by ensureModel
 * and cached until m_modelValid is cleared; every position below is taken from it. tile(), run on
 * each layout, recycles cells whose rows left the view into per-identifier queues, asks the data
 * source for cells that came into view, then places headers, footers and the section index. Row
 * and section updates are batched between beginUpdates and endUpdates, checked against the data
 * source's new counts, and applied by moving visible cells to their new index paths; any mismatch
 * falls back to reloadData. Touches select rows, swipe to show a delete confirmation, or drag a
 * row by its reorder control.
 */
#include "platform/ui/TableView.h"

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// A finger that moves this far is no longer tapping a row.
constexpr double tapSlop = 10;
// A horizontal move this long (and this flat) over a row is a swipe to delete.
constexpr double swipeDistance = 30;
constexpr double swipeMaximumRise = 20;
constexpr double reorderAnimationDuration = 0.2;
constexpr double groupedTitleHeaderHeight = 46;
constexpr double groupedTitleFooterHeight = 30;
constexpr double sectionIndexWidth = 30;
constexpr double sectionIndexLineHeight = 16;
const QColor groupedBackground(197, 204, 212);

// The default header of a section: a grey bar with the title in a plain table, the title
// above the group in a grouped one.
std::shared_ptr<View> makeTitleView(const std::string& title, bool grouped, bool footer)
{
    // The 320 width is only a start: layoutHeaders sets the real frame, and the label's flexible
    // width and height follow it.
    auto view = std::make_shared<View>(QRectF(0, 0, 320, TableView::plainSectionHeaderHeight));
    auto label = std::make_shared<Label>();
    label->setText(title);
    if (grouped) {
        label->setFont(footer ? Font::systemFont(15) : Font::boldSystemFont(17));
        label->setTextColor(QColor(76, 86, 108));
        label->setShadowColor(Qt::white);
        label->setShadowOffset(QPointF(0, 1));
        label->setNumberOfLines(0);
        if (footer)
            label->setTextAlignment(TextAlignment::Center);
        label->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        // A footer title sits 4 points down in its view, a header title 10.
        label->setFrame(QRectF(20, footer ? 4 : 10, 280, TableView::plainSectionHeaderHeight - 6));
    } else {
        view->setBackgroundColor(QColor(160, 172, 181, 235));
        label->setFont(Font::boldSystemFont(18));
        label->setTextColor(Qt::white);
        label->setShadowColor(QColor(0, 0, 0, 110));
        label->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        label->setFrame(QRectF(12, 0, 296, TableView::plainSectionHeaderHeight));
    }
    view->addSubview(label);
    return view;
}

// The strip of section index titles on the right edge; a touch on it jumps to the section.
class SectionIndexView : public View {
public:
    // Holds a raw pointer to the table; the table's destructor calls forget(), after which jump()
    // does nothing.
    explicit SectionIndexView(TableView* table)
        : m_table(table)
    {
    }
    void forget() { m_table = nullptr; }
    void setTitles(std::vector<std::string> titles)
    {
        m_titles = std::move(titles);
        setNeedsDisplay();
    }
    void drawRect(QPainter& painter, const QRectF& rect) override
    {
        painter.setFont(Font::boldSystemFont(12).qfont());
        painter.setPen(QColor(100, 100, 100));
        double top = firstLine(rect);
        for (size_t i = 0; i < m_titles.size(); ++i)
            painter.drawText(QRectF(rect.left(), top + double(i) * sectionIndexLineHeight, rect.width(), sectionIndexLineHeight), Qt::AlignCenter,
                QString::fromStdString(m_titles[i]));
    }
    void touchesBegan(const TouchSet& touches, const Event&) override { jump(touches); }
    void touchesMoved(const TouchSet& touches, const Event&) override { jump(touches); }
    void touchesEnded(const TouchSet&, const Event&) override { }
    void touchesCancelled(const TouchSet&, const Event&) override { }

private:
    // Titles are centred as a block: 10 titles in a 400-point strip make a 160-point block whose
    // first line is 120 points from the top.
    double firstLine(const QRectF& rect) const { return rect.top() + (rect.height() - double(m_titles.size()) * sectionIndexLineHeight) / 2; }
    void jump(const TouchSet& touches)
    {
        Touch* touch = touches.anyObject();
        if (!touch || !m_table || m_titles.empty())
            return;
        // The touch is measured from the first line and clamped, so a touch above the titles picks
        // the first and one below them the last; y 40 gives floor(40 / 16) = 2.
        double y = touch->locationInView(this).y() - firstLine(bounds());
        int index = std::clamp(int(std::floor(y / sectionIndexLineHeight)), 0, int(m_titles.size()) - 1);
        m_table->scrollToSectionIndex(index);
    }

    TableView* m_table;
    std::vector<std::string> m_titles;
};

// How many values are strictly below the limit, found with lower_bound on the sorted set.
int countBelow(const std::set<int>& values, int limit)
{
    return int(std::distance(values.begin(), values.lower_bound(limit)));
}

// Old position to new: deletions refer to the old positions, insertions to the new ones.
int mapIndex(int index, const std::set<int>& deleted, const std::set<int>& inserted)
{
    // Example: index 5 with deleted {1, 3} and inserted {0, 4}: 5 - 2 = 3, then 0 <= 3 makes 4 and
    // 4 <= 4 makes 5. The set's ascending order matters, because mapped grows as insertions below
    // it are counted.
    int mapped = index - countBelow(deleted, index);
    for (int insertedAt : inserted)
        if (insertedAt <= mapped)
            ++mapped;
    return mapped;
}

}

TableView::TableView(const QRectF& frame, TableViewStyle style)
    : ScrollView(frame)
    , m_style(style)
{
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == TableViewStyle::Grouped ? groupedBackground : QColor(Qt::white));
}

TableView::~TableView()
{
    // Each cell still visible or waiting for reuse is handed a null table, and the index strip
    // forgets its table pointer, because these objects are shared and may outlive the table.
    for (auto& [indexPath, cell] : m_visibleCells)
        cell->configureForTable(nullptr, cell->editingStyle(), false, TableViewCell::GroupPosition::None, true, m_separatorColor);
    for (auto& [identifier, cells] : m_reusableCells)
        for (auto& cell : cells)
            cell->configureForTable(nullptr, cell->editingStyle(), false, TableViewCell::GroupPosition::None, true, m_separatorColor);
    if (auto index = std::dynamic_pointer_cast<SectionIndexView>(m_sectionIndexView))
        index->forget();
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    // The model is rebuilt from the new data source on the next layout.
    m_modelValid = false;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    m_delegate = delegate;
    // The same object serves as the scroll view's delegate; if it has already gone, the scroll
    // view gets an empty one.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    m_modelValid = false;
    setNeedsLayout();
}

void TableView::setRowHeight(double height)
{
    // A negative height becomes 0, and tile() never shows rows of zero height.
    m_rowHeight = std::max(0.0, height);
    m_modelValid = false;
    setNeedsLayout();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style)
{
    m_separatorStyle = style;
    setNeedsLayout();
}

void TableView::setSeparatorColor(const QColor& color)
{
    m_separatorColor = color;
    setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view)
{
    // A header view moves every section down by its height, so the model and content size are
    // rebuilt.
    if (m_tableHeaderView)
        m_tableHeaderView->removeFromSuperview();
    m_tableHeaderView = std::move(view);
    if (m_tableHeaderView)
        addSubview(m_tableHeaderView);
    m_modelValid = false;
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    if (m_tableFooterView)
        m_tableFooterView->removeFromSuperview();
    m_tableFooterView = std::move(view);
    if (m_tableFooterView)
        addSubview(m_tableFooterView);
    m_modelValid = false;
    setNeedsLayout();
}

// The model: counts, heights and positions.

std::vector<TableView::Section> TableView::buildModel()
{
    // Builds the whole model in one pass: negative counts from the data source become 0, a
    // delegate height replaces the default row height, and headers and footers without a delegate
    // height get defaults. Example: a grouped section with a header title and no footer title gets
    // a 46-point header and a groupedSectionGap footer; a plain section with neither gets 0 and 0.
    // The section index titles are read here too, so they change only when the model is rebuilt.
    std::vector<Section> sections;
    auto dataSource = m_dataSource.lock();
    if (!dataSource)
        return sections;
    auto delegate = m_delegate.lock();
    bool grouped = m_style == TableViewStyle::Grouped;
    int count = std::max(0, dataSource->numberOfSectionsInTableView(*this));
    sections.resize(size_t(count));
    for (int s = 0; s < count; ++s) {
        Section& section = sections[size_t(s)];
        section.rows = std::max(0, dataSource->numberOfRowsInSection(*this, s));
        section.rowHeights.resize(size_t(section.rows), m_rowHeight);
        if (delegate)
            for (int r = 0; r < section.rows; ++r)
                if (auto height = delegate->heightForRowAtIndexPath(*this, IndexPath::forRow(r, s)))
                    section.rowHeights[size_t(r)] = std::max(0.0, *height);
        section.headerTitle = dataSource->titleForHeaderInSection(*this, s);
        section.footerTitle = dataSource->titleForFooterInSection(*this, s);
        std::optional<double> header = delegate ? delegate->heightForHeaderInSection(*this, s) : std::nullopt;
        std::optional<double> footer = delegate ? delegate->heightForFooterInSection(*this, s) : std::nullopt;
        if (grouped) {
            section.headerHeight = header.value_or(section.headerTitle.empty() ? groupedSectionGap : groupedTitleHeaderHeight);
            section.footerHeight = footer.value_or(section.footerTitle.empty() ? groupedSectionGap : groupedTitleFooterHeight);
        } else {
            section.headerHeight = header.value_or(section.headerTitle.empty() ? 0 : plainSectionHeaderHeight);
            section.footerHeight = footer.value_or(section.footerTitle.empty() ? 0 : plainSectionHeaderHeight);
        }
        // Delegate heights are clamped too, so no section can have a negative height.
        section.headerHeight = std::max(0.0, section.headerHeight);
        section.footerHeight = std::max(0.0, section.footerHeight);
    }
    m_sectionIndexTitles = dataSource->sectionIndexTitlesForTableView(*this);
    return sections;
}

void TableView::placeSections(std::vector<Section>& sections, double start)
{
    // Each section's top is the sum of all sections above it. Example: start 44, a 22-point
    // header, three 44-point rows and no footer put the next section's top at 44 + 22 + 132 = 198.
    double y = start;
    for (auto& section : sections) {
        section.top = y;
        y += section.headerHeight + section.footerHeight;
        for (double height : section.rowHeights)
            y += height;
    }
}

// The table header view sits at y 0, so the sections start at its height.
double TableView::firstSectionTop() const { return m_tableHeaderView ? m_tableHeaderView->frame().height() : 0; }

void TableView::ensureModel()
{
    if (m_modelValid)
        return;
    m_sections = buildModel();
    m_modelValid = true;
    placeSections(m_sections, firstSectionTop());
    // The content ends where the last section ends, plus the table footer view's height; with no
    // sections it is the header view's height plus the footer view's.
    double end = firstSectionTop();
    if (!m_sections.empty()) {
        const Section& last = m_sections.back();
        end = last.top + last.headerHeight + last.footerHeight;
        for (double height : last.rowHeights)
            end += height;
    }
    if (m_tableFooterView)
        end += m_tableFooterView->frame().height();
    m_contentHeight = end;
    QSizeF size(bounds().width(), m_contentHeight);
    // The content size is set only when it differs; its width is the bounds width at the time of
    // the rebuild.
    if (size != contentSize())
        setContentSize(size);
}

// Returns a null rect for any section or row outside the model; callers read isNull() as "no such
// row". The row's top is found by adding up the heights above it.
QRectF TableView::rowRect(const std::vector<Section>& model, const IndexPath& indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= int(model.size()))
        return {};
    const Section& section = model[size_t(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= section.rows)
        return {};
    double y = section.top + section.headerHeight;
    for (int r = 0; r < indexPath.row; ++r)
        y += section.rowHeights[size_t(r)];
    double inset = m_style == TableViewStyle::Grouped ? groupedInset : 0;
    // Rows end where the section index begins, so that it covers none of their accessories.
    double indexWidth = m_sectionIndexTitles.empty() ? 0 : sectionIndexWidth;
    // Example: 320-wide grouped table with an index strip: width 320 - 2 * groupedInset - 30.
    return { inset, y, std::max(0.0, bounds().width() - 2 * inset - indexWidth), section.rowHeights[size_t(indexPath.row)] };
}

int TableView::numberOfSections()
{
    ensureModel();
    return int(m_sections.size());
}

int TableView::numberOfRowsInSection(int section)
{
    ensureModel();
    if (section < 0 || section >= int(m_sections.size()))
        return 0;
    return m_sections[size_t(section)].rows;
}

QRectF TableView::rectForRowAtIndexPath(const IndexPath& indexPath)
{
    ensureModel();
    return rowRect(m_sections, indexPath);
}

QRectF TableView::rectForSection(int section)
{
    ensureModel();
    if (section < 0 || section >= int(m_sections.size()))
        return {};
    const Section& s = m_sections[size_t(section)];
    double height = s.headerHeight + s.footerHeight;
    for (double row : s.rowHeights)
        height += row;
    return { 0, s.top, bounds().width(), height };
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(const QPointF& point)
{
    // A linear scan over every row of every section, returning the first row whose rect holds the
    // point.
    ensureModel();
    for (int s = 0; s < int(m_sections.size()); ++s)
        for (int r = 0; r < m_sections[size_t(s)].rows; ++r)
            if (rowRect(m_sections, IndexPath::forRow(r, s)).contains(point))
                return IndexPath::forRow(r, s);
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const
{
    // Only cells on screen are found; a cell that was recycled or is fading out gives no index
    // path.
    for (auto& [indexPath, visible] : m_visibleCells)
        if (visible.get() == &cell)
            return indexPath;
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath)
{
    // While tile() runs, a data source or delegate call that asks for cells gets those placed so
    // far instead of starting another layout.
    if (!m_tiling)
        layoutIfNeeded();
    auto it = m_visibleCells.find(indexPath);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells()
{
    if (!m_tiling)
        layoutIfNeeded();
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (auto& [indexPath, cell] : m_visibleCells)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    if (!m_tiling)
        layoutIfNeeded();
    std::vector<IndexPath> paths;
    for (auto& [indexPath, cell] : m_visibleCells)
        paths.push_back(indexPath);
    return paths;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    // The last cell queued is handed out first, after prepareForReuse; when none is queued the
    // caller gets null and must make its own.
    auto it = m_reusableCells.find(identifier);
    if (it == m_reusableCells.end() || it->second.empty())
        return nullptr;
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

// Showing rows.

void TableView::layoutSubviews() { tile(); }

std::shared_ptr<TableViewCell> TableView::makeCell(const IndexPath& indexPath)
{
    auto dataSource = m_dataSource.lock();
    std::shared_ptr<TableViewCell> cell = dataSource ? dataSource->cellForRowAtIndexPath(*this, indexPath) : nullptr;
    if (!cell) {
        // The table always needs a cell, so a missing one is logged and replaced with an empty
        // default cell that has no reuse identifier.
        logFormat("The table's data source gave no cell for row %@", indexPath.description());
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, std::string());
    }
    return cell;
}

void TableView::configureCell(TableViewCell& cell, const IndexPath& indexPath)
{
    auto dataSource = m_dataSource.lock();
    auto delegate = m_delegate.lock();
    // A row is editable only if the data source says so; its style then comes from the delegate,
    // or is Delete without one.
    bool editable = dataSource && dataSource->canEditRowAtIndexPath(*this, indexPath);
    TableViewCellEditingStyle editingStyle = TableViewCellEditingStyle::None;
    if (editable)
        editingStyle = delegate ? delegate->editingStyleForRowAtIndexPath(*this, indexPath) : TableViewCellEditingStyle::Delete;
    // Reorder controls appear only in editing mode and only if the data source handles moves and
    // allows this row.
    bool reorderable = m_editing && dataSource && dataSource->respondsToMoveRowAtIndexPath() && dataSource->canMoveRowAtIndexPath(*this, indexPath);
    auto position = TableViewCell::GroupPosition::None;
    if (m_style == TableViewStyle::Grouped) {
        // Grouped rows get their place in the group from the row count: one row is Single,
        // otherwise the first is Top, the last Bottom and the rest Middle. m_sections must hold
        // indexPath.section here.
        int rows = m_sections[size_t(indexPath.section)].rows;
        position = rows == 1 ? TableViewCell::GroupPosition::Single
            : indexPath.row == 0 ? TableViewCell::GroupPosition::Top
            : indexPath.row == rows - 1 ? TableViewCell::GroupPosition::Bottom
                                        : TableViewCell::GroupPosition::Middle;
    }
    cell.configureForTable(this, editingStyle, reorderable, position, m_separatorStyle == TableViewCellSeparatorStyle::SingleLine, m_separatorColor);
    cell.setEditing(m_editing);
    cell.setShowingDeleteConfirmation(m_confirmingDelete == indexPath);
    cell.setSelected(m_selected == indexPath);
}

// Resets a cell leaving the screen: it is no longer the pressed cell, leaves the table and loses
// highlight, selection and confirmation. Only cells with a reuse identifier are queued; the rest
// are dropped here.
void TableView::recycle(const std::shared_ptr<TableViewCell>& cell)
{
    if (m_pressedCell.lock() == cell)
        m_pressedCell.reset();
    cell->removeFromSuperview();
    cell->setHighlighted(false);
    cell->setSelected(false);
    cell->setShowingDeleteConfirmation(false);
    if (!cell->reuseIdentifier().empty())
        m_reusableCells[cell->reuseIdentifier()].push_back(cell);
}

void TableView::recycleAllCells()
{
    // The map is emptied before any cell is recycled.
    auto cells = std::move(m_visibleCells);
    m_visibleCells.clear();
    for (auto& [indexPath, cell] : cells)
        recycle(cell);
}

void TableView::tile()
{
    // A layout started from inside tile() returns at once.
    if (m_tiling)
        return;
    m_tiling = true;
    // A shared reference keeps the table alive while data source and delegate calls run, even if
    // one of them drops its last owner.
    auto keepAlive = sharedView();
    ensureModel();
    QRectF visible = bounds();

    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        QRectF rect = rowRect(m_sections, it->first);
        // Cells whose rows are gone (null rect) or out of view are recycled; the dragged cell is
        // kept whatever its position.
        if (it->second != m_reorderCell && (rect.isNull() || !rect.intersects(visible))) {
            auto cell = it->second;
            it = m_visibleCells.erase(it);
            recycle(cell);
        } else {
            ++it;
        }
    }
    // While a row is lifted the others stand where dropping it would put them; a layout pass in
    // the middle of the drag must not slide them back to where they were before it.
    std::vector<Section> reorderModel;
    if (m_reorderCell && m_reorderFrom && !(m_reorderTarget == *m_reorderFrom))
        reorderModel = modelWithMove(*m_reorderFrom, m_reorderTarget);
    auto delegate = m_delegate.lock();
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section& section = m_sections[size_t(s)];
        double y = section.top + section.headerHeight;
        for (int r = 0; r < section.rows; ++r) {
            double height = section.rowHeights[size_t(r)];
            IndexPath indexPath = IndexPath::forRow(r, s);
            // A row shows if any part of it overlaps the visible bounds: with bounds 0 to 480 a
            // 44-point row at y 470 shows. Zero-height rows never do.
            bool inView = y + height > visible.top() && y < visible.bottom() && height > 0;
            y += height;
            if (!inView)
                continue;
            auto found = m_visibleCells.find(indexPath);
            if (found != m_visibleCells.end()) {
                // A cell already shown keeps its cell; cells mid-animation are left where their
                // animation takes them.
                if (found->second != m_reorderCell && !found->second->isAnimating())
                    found->second->setFrame(reorderModel.empty() ? rowRect(m_sections, indexPath)
                                                                 : rowRect(reorderModel, movedIndexPath(indexPath, *m_reorderFrom, m_reorderTarget)));
                continue;
            }
            auto cell = makeCell(indexPath);
            if (m_sections.size() <= size_t(s) || m_sections[size_t(s)].rows <= r)
                break; // the data source reloaded the table from inside; the next pass shows it
            cell->setAlpha(1);
            cell->setUserInteractionEnabled(true);
            // Without animation, so a new cell appears at its row rather than sliding there from
            // its old frame.
            View::performWithoutAnimation([&] { cell->setFrame(rowRect(m_sections, indexPath)); });
            configureCell(*cell, indexPath);
            m_visibleCells[indexPath] = cell;
            // New cells go to the back, beneath headers, footers and the index strip.
            insertSubview(cell, 0);
            if (delegate)
                delegate->willDisplayCell(*this, *cell, indexPath);
        }
    }
    layoutHeaders();
    // The dragged row stays above everything else, headers included.
    if (m_reorderCell)
        bringSubviewToFront(m_reorderCell.get());
    layoutSectionIndex();
    m_tiling = false;
}

// Places the table header and footer views and builds section header and footer views on demand
// from the delegate or the section's title; views of sections out of view, of zero height or past
// the section count are removed.
void TableView::layoutHeaders()
{
    QRectF visible = bounds();
    double width = visible.width();
    if (m_tableHeaderView)
        m_tableHeaderView->setFrame(QRectF(0, 0, width, m_tableHeaderView->frame().height()));
    if (m_tableFooterView)
        m_tableFooterView->setFrame(QRectF(0, m_contentHeight - m_tableFooterView->frame().height(), width, m_tableFooterView->frame().height()));
    bool grouped = m_style == TableViewStyle::Grouped;
    auto delegate = m_delegate.lock();
    auto place = [&](std::map<int, std::shared_ptr<View>>& views, bool footer) {
        for (auto it = views.begin(); it != views.end();) {
            // Sections that no longer exist lose their views first.
            if (it->first >= int(m_sections.size())) {
                it->second->removeFromSuperview();
                it = views.erase(it);
            } else {
                ++it;
            }
        }
        for (int s = 0; s < int(m_sections.size()); ++s) {
            const Section& section = m_sections[size_t(s)];
            double height = footer ? section.footerHeight : section.headerHeight;
            const std::string& title = footer ? section.footerTitle : section.headerTitle;
            QRectF span = rectForSection(s);
            bool wanted = height > 0 && span.intersects(visible);
            auto existing = views.find(s);
            if (!wanted) {
                if (existing != views.end()) {
                    existing->second->removeFromSuperview();
                    views.erase(existing);
                }
                continue;
            }
            std::shared_ptr<View> view;
            if (existing != views.end()) {
                view = existing->second;
            } else {
                view = delegate ? (footer ? delegate->viewForFooterInSection(*this, s) : delegate->viewForHeaderInSection(*this, s)) : nullptr;
                // Without a view and a title the height is left empty; nothing is stored, so the
                // next pass asks the delegate again.
                if (!view && title.empty())
                    continue; // a gap only
                if (!view)
                    view = makeTitleView(title, grouped, footer);
                views[s] = view;
                addSubview(view);
            }
            double y = footer ? span.bottom() - height : span.top();
            if (!footer && !grouped) {
                // Plain headers stay at the top while their section scrolls under them.
                y = std::clamp(visible.top(), span.top(), std::max(span.top(), span.bottom() - height));
            }
            view->setFrame(QRectF(0, y, width, height));
            // Headers and footers are kept above the rows.
            bringSubviewToFront(view.get());
        }
    };
    place(m_headerViews, false);
    place(m_footerViews, true);
}

void TableView::layoutSectionIndex()
{
    // The strip is removed when the data source gives no index titles and made on first need
    // otherwise.
    if (m_sectionIndexTitles.empty()) {
        if (m_sectionIndexView) {
            m_sectionIndexView->removeFromSuperview();
            m_sectionIndexView.reset();
        }
        return;
    }
    if (!m_sectionIndexView) {
        m_sectionIndexView = std::make_shared<SectionIndexView>(this);
        addSubview(m_sectionIndexView);
    }
    static_cast<SectionIndexView&>(*m_sectionIndexView).setTitles(m_sectionIndexTitles);
    QRectF visible = bounds();
    // Pinned to the right edge of the visible bounds, so it is reframed on every layout as the
    // table scrolls.
    m_sectionIndexView->setFrame(QRectF(visible.right() - sectionIndexWidth, visible.top(), sectionIndexWidth, visible.height()));
    bringSubviewToFront(m_sectionIndexView.get());
}

void TableView::scrollToSectionIndex(int index)
{
    auto dataSource = m_dataSource.lock();
    if (!dataSource || index < 0 || index >= int(m_sectionIndexTitles.size()))
        return;
    // The data source maps the title to a section; an out-of-range answer is ignored.
    int section = dataSource->sectionForSectionIndexTitle(*this, m_sectionIndexTitles[size_t(index)], index);
    ensureModel();
    if (section < 0 || section >= int(m_sections.size()))
        return;
    // The section's top is clamped to the scroll range and scrolled to without animation.
    QPointF offset(contentOffset().x(), std::clamp(m_sections[size_t(section)].top, minimumContentOffset().y(), maximumContentOffset().y()));
    setContentOffset(offset, false);
}

// Reloading and updates.

void TableView::reloadData()
{
    auto keepAlive = sharedView();
    // Throws away everything shown: a drag ends without moving its row, cells are recycled, header
    // and footer views removed, and selection, confirmation and batched updates are dropped.
    if (m_reorderCell)
        endReorder(false);
    recycleAllCells();
    for (auto* views : { &m_headerViews, &m_footerViews }) {
        for (auto& [section, view] : *views)
            view->removeFromSuperview();
        views->clear();
    }
    m_selected.reset();
    m_confirmingDelete.reset();
    m_pressedCell.reset();
    m_pendingUpdates.clear();
    m_modelValid = false;
    // The model is rebuilt now, not at layout, so the offset can be clamped to the new content
    // size.
    ensureModel();
    setContentOffset(QPointF(contentOffset().x(), std::clamp(contentOffset().y(), minimumContentOffset().y(), maximumContentOffset().y())));
    setNeedsLayout();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation)
{
    queueUpdate({ UpdateKind::ReloadRows, indexPaths, {}, animation });
}

void TableView::reloadSections(const std::set<int>& sections, TableViewRowAnimation animation)
{
    queueUpdate({ UpdateKind::ReloadSections, {}, sections, animation });
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation)
{
    queueUpdate({ UpdateKind::InsertRows, indexPaths, {}, animation });
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation)
{
    queueUpdate({ UpdateKind::DeleteRows, indexPaths, {}, animation });
}

void TableView::insertSections(const std::set<int>& sections, TableViewRowAnimation animation)
{
    queueUpdate({ UpdateKind::InsertSections, {}, sections, animation });
}

void TableView::deleteSections(const std::set<int>& sections, TableViewRowAnimation animation)
{
    queueUpdate({ UpdateKind::DeleteSections, {}, sections, animation });
}

// Calls nest; updates are applied only when the outermost endUpdates runs.
void TableView::beginUpdates() { ++m_updateDepth; }

void TableView::endUpdates()
{
    // An endUpdates with no matching beginUpdates is ignored.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0) {
        auto updates = std::move(m_pendingUpdates);
        m_pendingUpdates.clear();
        applyUpdates(std::move(updates));
    }
}

void TableView::queueUpdate(Update update)
{
    // Inside a batch the update waits; outside it is applied alone at once.
    if (m_updateDepth > 0) {
        m_pendingUpdates.push_back(std::move(update));
        return;
    }
    applyUpdates({ std::move(update) });
}

void TableView::applyUpdates(std::vector<Update> updates)
{
    auto keepAlive = sharedView();
    if (updates.empty())
        return;
    if (m_reorderCell)
        endReorder(false);
    // Before the first model build nothing is on screen to carry over.
    if (!m_modelValid) {
        // Nothing shown yet to carry over: the next layout reads everything afresh.
        setNeedsLayout();
        return;
    }
    std::set<int> deletedSections, insertedSections, reloadedSections;
    std::map<int, std::set<int>> deletedRows, insertedRows;
    std::set<IndexPath> reloadedRows;
    // One animated update makes the whole batch animated.
    bool animated = false;
    for (auto& update : updates) {
        animated = animated || update.animation != TableViewRowAnimation::None;
        switch (update.kind) {
        case UpdateKind::InsertRows:
            for (auto& path : update.rows)
                insertedRows[path.section].insert(path.row);
            break;
        case UpdateKind::DeleteRows:
            for (auto& path : update.rows)
                deletedRows[path.section].insert(path.row);
            break;
        case UpdateKind::ReloadRows:
            reloadedRows.insert(update.rows.begin(), update.rows.end());
            break;
        case UpdateKind::InsertSections:
            insertedSections.insert(update.sections.begin(), update.sections.end());
            break;
        case UpdateKind::DeleteSections:
            deletedSections.insert(update.sections.begin(), update.sections.end());
            break;
        case UpdateKind::ReloadSections:
            reloadedSections.insert(update.sections.begin(), update.sections.end());
            break;
        }
    }

    // The update must explain the data source's new counts.
    auto dataSource = m_dataSource.lock();
    const auto& old = m_sections;
    int oldCount = int(old.size());
    int newCount = dataSource ? dataSource->numberOfSectionsInTableView(*this) : 0;
    // Example: 3 old sections, deleting {1} and inserting {0, 3} must leave 3 - 1 + 2 = 4.
    bool valid = newCount == oldCount - int(deletedSections.size()) + int(insertedSections.size());
    for (int s : deletedSections)
        valid = valid && s >= 0 && s < oldCount;
    for (int s : insertedSections)
        valid = valid && s >= 0 && s < newCount;
    for (auto& [s, rows] : deletedRows)
        valid = valid && s >= 0 && s < oldCount && !rows.empty() && *rows.begin() >= 0 && *rows.rbegin() < old[size_t(s)].rows;
    for (auto& path : reloadedRows)
        valid = valid && path.section >= 0 && path.section < oldCount && path.row >= 0 && path.row < old[size_t(path.section)].rows;
    for (int s = 0; valid && s < oldCount; ++s) {
        if (deletedSections.count(s))
            continue;
        int mapped = mapIndex(s, deletedSections, insertedSections);
        // Deleted rows are keyed by old section and inserted rows by new section. Example: old
        // section 2 with 5 rows, rows {0, 1} deleted and one row inserted into its new section,
        // must now have 4 rows. A reloaded section may have any count.
        int expected = old[size_t(s)].rows - int(deletedRows[s].size()) + int(insertedRows[mapped].size());
        int actual = dataSource->numberOfRowsInSection(*this, mapped);
        if (!reloadedSections.count(s) && actual != expected)
            valid = false;
        for (int row : insertedRows[mapped])
            valid = valid && row >= 0 && row < actual;
    }
    for (auto& [s, rows] : insertedRows)
        valid = valid && s >= 0 && s < newCount;
    // Any mismatch reloads the whole table instead of guessing.
    if (!valid) {
        logLine("Table update does not match the data source's rows; reloading the table");
        reloadData();
        return;
    }

    std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
    std::vector<std::shared_ptr<TableViewCell>> leaving;
    // Cells of deleted or reloaded rows and sections leave; the rest are keyed by their new index
    // paths.
    for (auto& [path, cell] : m_visibleCells) {
        bool gone = deletedSections.count(path.section) || reloadedSections.count(path.section) || deletedRows[path.section].count(path.row)
            || reloadedRows.count(path);
        if (gone) {
            leaving.push_back(cell);
            continue;
        }
        int section = mapIndex(path.section, deletedSections, insertedSections);
        kept[IndexPath::forRow(mapIndex(path.row, deletedRows[path.section], insertedRows[section]), section)] = cell;
    }
    if (m_selected) {
        const IndexPath& path = *m_selected;
        // A deleted row loses the selection; a reloaded row keeps it at its new path.
        if (deletedSections.count(path.section) || deletedRows[path.section].count(path.row)) {
            m_selected.reset();
        } else {
            int section = mapIndex(path.section, deletedSections, insertedSections);
            m_selected = IndexPath::forRow(mapIndex(path.row, deletedRows[path.section], insertedRows[section]), section);
        }
    }
    m_confirmingDelete.reset();
    m_visibleCells = std::move(kept);
    // All section header and footer views are dropped; the next layout makes them for the new
    // sections.
    for (auto* views : { &m_headerViews, &m_footerViews }) {
        for (auto& [section, view] : *views)
            view->removeFromSuperview();
        views->clear();
    }
    m_modelValid = false;
    // The model is rebuilt now so the rects below come from the new counts and heights.
    ensureModel();

    std::weak_ptr<View> weakSelf = sharedView();
    for (auto& cell : leaving) {
        cell->setUserInteractionEnabled(false);
        if (!animated) {
            recycle(cell);
            continue;
        }
        // Leaving cells fade out. The completion holds only a weak reference to the table: if it
        // is gone by then, the cell is just removed from its superview.
        View::animateWithDuration(updateAnimationDuration, [&] { cell->setAlpha(0); }, [weakSelf, cell](bool) {
            // Alpha and interaction are restored so a recycled cell is ready to show again.
            cell->setAlpha(1);
            cell->setUserInteractionEnabled(true);
            if (auto self = std::static_pointer_cast<TableView>(weakSelf.lock()))
                self->recycle(cell);
            else
                cell->removeFromSuperview();
        });
    }
    // Kept cells are reconfigured, since their group position or editing state may have changed,
    // and moved to their new rows.
    auto moveCells = [&] {
        for (auto& [path, cell] : m_visibleCells) {
            configureCell(*cell, path);
            cell->setFrame(rowRect(m_sections, path));
        }
    };
    if (animated)
        View::animateWithDuration(updateAnimationDuration, moveCells);
    else
        moveCells();
    // The layout pass adds cells for rows that came into view.
    setNeedsLayout();
}

// Run after data source calls that may change rows; a count that no longer matches the model
// reloads the table. Skipped before the model is built and inside beginUpdates, where counts match
// only once the batch is applied.
void TableView::verifyModelAgainstDataSource()
{
    if (!m_modelValid || m_updateDepth > 0)
        return;
    auto dataSource = m_dataSource.lock();
    bool same = dataSource && dataSource->numberOfSectionsInTableView(*this) == int(m_sections.size());
    for (int s = 0; same && s < int(m_sections.size()); ++s)
        same = dataSource->numberOfRowsInSection(*this, s) == m_sections[size_t(s)].rows;
    if (!same) {
        logLine("The table's rows changed without an update; reloading the table");
        reloadData();
    }
}

// Selection.

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated, TableViewScrollPosition position)
{
    // Only one row is selected: the old selection is cleared first, even if the new path turns out
    // to be invalid, and a null path just clears it.
    if (m_selected)
        if (auto cell = cellForRowAtIndexPath(*m_selected))
            cell->setSelected(false, animated);
    m_selected.reset();
    if (!indexPath)
        return;
    ensureModel();
    if (rowRect(m_sections, *indexPath).isNull())
        return;
    m_selected = indexPath;
    if (auto cell = cellForRowAtIndexPath(*indexPath))
        cell->setSelected(true, animated);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(*indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    // Only the selected row can be deselected; any other path does nothing.
    if (m_selected != indexPath)
        return;
    m_selected.reset();
    auto it = m_visibleCells.find(indexPath);
    if (it != m_visibleCells.end())
        it->second->setSelected(false, animated);
}

void TableView::selectFromTouch(const IndexPath& indexPath)
{
    auto keepAlive = sharedView();
    auto delegate = m_delegate.lock();
    // The delegate may move the selection to another row or cancel it with null.
    std::optional<IndexPath> target = delegate ? delegate->willSelectRowAtIndexPath(*this, indexPath) : std::optional<IndexPath>(indexPath);
    if (!target || rectForRowAtIndexPath(*target).isNull())
        return;
    // The delegate hears of a deselection only when a different row was selected; tapping the
    // selected row again calls didSelect again.
    if (m_selected && *m_selected != *target) {
        IndexPath previous = *m_selected;
        deselectRowAtIndexPath(previous, false);
        if (delegate)
            delegate->didDeselectRowAtIndexPath(*this, previous);
    }
    m_selected = target;
    if (auto it = m_visibleCells.find(*target); it != m_visibleCells.end())
        it->second->setSelected(true);
    if (delegate)
        delegate->didSelectRowAtIndexPath(*this, *target);
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated)
{
    // Example for Middle: a row spanning 440 to 484 in a 400-point view scrolls to 462 - 200 =
    // 262. None scrolls only as far as needed to bring the row fully into view, and not at all if
    // it already is.
    QRectF rect = rectForRowAtIndexPath(indexPath);
    if (rect.isNull())
        return;
    double height = bounds().height();
    double y = contentOffset().y();
    switch (position) {
    case TableViewScrollPosition::Top:
        y = rect.top();
        break;
    case TableViewScrollPosition::Middle:
        y = rect.center().y() - height / 2;
        break;
    case TableViewScrollPosition::Bottom:
        y = rect.bottom() - height;
        break;
    case TableViewScrollPosition::None:
        if (rect.top() < y)
            y = rect.top();
        else if (rect.bottom() > y + height)
            y = rect.bottom() - height;
        break;
    }
    y = std::clamp(y, minimumContentOffset().y(), maximumContentOffset().y());
    setContentOffset(QPointF(contentOffset().x(), y), animated);
}

// Editing.

void TableView::setEditing(bool editing, bool)
{
    // The animated flag is ignored; a repeat call with the same state does nothing.
    if (editing == m_editing)
        return;
    auto keepAlive = sharedView();
    if (m_reorderCell)
        endReorder(false);
    hideDeleteConfirmation();
    m_editing = editing;
    ensureModel();
    // Visible cells are reconfigured so their editing and reorder controls match the new state.
    for (auto& [path, cell] : m_visibleCells)
        configureCell(*cell, path);
    setNeedsLayout();
}

void TableView::showDeleteConfirmation(const IndexPath& indexPath)
{
    // Only one row shows a confirmation at a time. Outside editing mode the confirmation is a
    // swipe, and the delegate is told editing begins and, on hiding, ends.
    hideDeleteConfirmation();
    m_confirmingDelete = indexPath;
    if (!m_editing)
        if (auto delegate = m_delegate.lock())
            delegate->willBeginEditingRowAtIndexPath(*this, indexPath);
    if (auto it = m_visibleCells.find(indexPath); it != m_visibleCells.end())
        it->second->setShowingDeleteConfirmation(true);
}

void TableView::hideDeleteConfirmation()
{
    if (!m_confirmingDelete)
        return;
    IndexPath indexPath = *m_confirmingDelete;
    m_confirmingDelete.reset();
    if (auto it = m_visibleCells.find(indexPath); it != m_visibleCells.end())
        it->second->setShowingDeleteConfirmation(false);
    if (!m_editing)
        if (auto delegate = m_delegate.lock())
            delegate->didEndEditingRowAtIndexPath(*this, indexPath);
}

std::string TableView::deleteConfirmationTitle(TableViewCell& cell)
{
    auto indexPath = indexPathForCell(cell);
    auto delegate = m_delegate.lock();
    // Rows off screen and tables without a delegate use "Delete".
    if (!indexPath || !delegate)
        return "Delete";
    return delegate->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, *indexPath);
}

void TableView::accessoryButtonTapped(TableViewCell& cell)
{
    auto keepAlive = sharedView();
    auto indexPath = indexPathForCell(cell);
    if (!indexPath)
        return;
    if (auto delegate = m_delegate.lock())
        delegate->accessoryButtonTappedForRowWithIndexPath(*this, *indexPath);
}

void TableView::editingControlTapped(TableViewCell& cell)
{
    auto keepAlive = sharedView();
    auto indexPath = indexPathForCell(cell);
    if (!indexPath)
        return;
    // An insert control commits at once; a delete control toggles the row's confirmation.
    if (cell.editingStyle() == TableViewCellEditingStyle::Insert) {
        hideDeleteConfirmation();
        if (auto dataSource = m_dataSource.lock()) {
            dataSource->commitEditingStyle(*this, TableViewCellEditingStyle::Insert, *indexPath);
            verifyModelAgainstDataSource();
        }
        return;
    }
    if (m_confirmingDelete == indexPath)
        hideDeleteConfirmation();
    else
        showDeleteConfirmation(*indexPath);
}

void TableView::deleteConfirmationTapped(TableViewCell& cell)
{
    auto keepAlive = sharedView();
    // Keeps the cell alive through the commit, since a reload from inside may recycle and drop it.
    auto keepCell = std::static_pointer_cast<TableViewCell>(cell.sharedView());
    auto indexPath = indexPathForCell(cell);
    if (!indexPath)
        return;
    // Nothing of this table's touch or confirmation state may outlive the call: the data
    // source is free to reload or update the table from inside it.
    bool wasSwipe = !m_editing;
    m_confirmingDelete.reset();
    cell.setShowingDeleteConfirmation(false);
    m_pressedCell.reset();
    auto dataSource = m_dataSource.lock();
    if (!dataSource)
        return;
    dataSource->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, *indexPath);
    verifyModelAgainstDataSource();
    if (wasSwipe)
        if (auto delegate = m_delegate.lock())
            delegate->didEndEditingRowAtIndexPath(*this, *indexPath);
}

// Touches on rows.

TableViewCell* TableView::cellContaining(View* view) const
{
    // Walks up from the touched view to the table's direct subview and takes it only if it is a
    // cell currently shown; cells fading out are not counted.
    for (View* v = view; v && v != this; v = v->superviewPointer())
        if (v->superviewPointer() == this)
            if (auto* cell = dynamic_cast<TableViewCell*>(v); cell && indexPathForCell(*cell))
                return cell;
    return nullptr;
}

bool TableView::touchMayScroll(const Touch& touch) const
{
    // A row is dragged by its reorder handle, not the table.
    TableViewCell* cell = cellContaining(touch.view().get());
    return !(cell && cell->reorderControl() && touch.view() == cell->reorderControl());
}

void TableView::touchesBegan(const TouchSet& touches, const Event&)
{
    Touch* touch = touches.anyObject();
    if (!touch)
        return;
    auto keepAlive = sharedView();
    // m_touchConsumed marks a touch that has already done its one thing, so it can neither swipe
    // nor tap afterwards.
    m_touchConsumed = false;
    m_pressedCell.reset();
    m_touchStart = touch->locationInView(this);
    TableViewCell* cell = cellContaining(touch->view().get());
    if (m_confirmingDelete) {
        // Any touch away from the confirmation button takes it back and does nothing else.
        hideDeleteConfirmation();
        m_touchConsumed = true;
        return;
    }
    if (cell && cell->reorderControl() && touch->view() == cell->reorderControl()) {
        beginReorder(*cell, *touch);
        return;
    }
    if (!cell || !m_allowsSelection || (m_editing && !m_allowsSelectionDuringEditing))
        return;
    // The cell is only highlighted here; it is selected when the finger lifts.
    m_pressedCell = std::static_pointer_cast<TableViewCell>(cell->sharedView());
    cell->setHighlighted(true);
}

void TableView::touchesMoved(const TouchSet& touches, const Event&)
{
    Touch* touch = touches.anyObject();
    if (!touch)
        return;
    if (m_reorderCell) {
        continueReorder(*touch);
        return;
    }
    QPointF moved = touch->locationInView(this) - m_touchStart;
    auto pressed = m_pressedCell.lock();
    // Example: a move of (35, 8) is a swipe; (35, 25) is not. Once per touch and never in editing
    // mode.
    if (!m_editing && !m_touchConsumed && std::abs(moved.x()) > swipeDistance && std::abs(moved.y()) < swipeMaximumRise) {
        m_touchConsumed = true;
        auto dataSource = m_dataSource.lock();
        auto delegate = m_delegate.lock();
        auto indexPath = indexPathForRowAtPoint(m_touchStart);
        if (pressed)
            pressed->setHighlighted(false);
        m_pressedCell.reset();
        // The confirmation shows only if the data source handles commits, the row is editable and
        // the delegate, if any, gives it the Delete style.
        if (indexPath && dataSource && dataSource->respondsToCommitEditingStyle() && dataSource->canEditRowAtIndexPath(*this, *indexPath)
            && (!delegate || delegate->editingStyleForRowAtIndexPath(*this, *indexPath) == TableViewCellEditingStyle::Delete))
            showDeleteConfirmation(*indexPath);
        return;
    }
    // A move of (6, 8) is exactly 10 and still a tap; anything farther cancels it.
    if (pressed && std::hypot(moved.x(), moved.y()) > tapSlop) {
        pressed->setHighlighted(false);
        m_pressedCell.reset();
    }
}

void TableView::touchesEnded(const TouchSet&, const Event&)
{
    if (m_reorderCell) {
        endReorder(true);
        return;
    }
    auto pressed = m_pressedCell.lock();
    m_pressedCell.reset();
    if (!pressed)
        return;
    pressed->setHighlighted(false);
    // A cell recycled while held has no index path and selects nothing.
    if (auto indexPath = indexPathForCell(*pressed))
        selectFromTouch(*indexPath);
}

void TableView::touchesCancelled(const TouchSet&, const Event&)
{
    if (m_reorderCell) {
        // A cancelled drag puts the row back without moving it.
        endReorder(false);
        return;
    }
    if (auto pressed = m_pressedCell.lock())
        pressed->setHighlighted(false);
    m_pressedCell.reset();
}

// Reordering.

IndexPath TableView::movedIndexPath(const IndexPath& indexPath, const IndexPath& from, const IndexPath& to)
{
    // Example: moving row 2 to row 5 in one section turns rows 3, 4, 5 into 2, 3, 4 and leaves row
    // 6 at 6. Across sections, rows after from shift up and rows at or after to shift down.
    if (indexPath == from)
        return to;
    IndexPath result = indexPath;
    if (result.section == from.section && result.row > from.row)
        --result.row;
    if (result.section == to.section && result.row >= to.row)
        ++result.row;
    return result;
}

std::vector<TableView::Section> TableView::modelWithMove(const IndexPath& from, const IndexPath& to) const
{
    // A moved copy of the model; from must name a row that exists. The target row is clamped to
    // the target section's count after the removal, so an end-of-section target works.
    std::vector<Section> model = m_sections;
    Section& source = model[size_t(from.section)];
    double height = source.rowHeights[size_t(from.row)];
    source.rowHeights.erase(source.rowHeights.begin() + from.row);
    --source.rows;
    Section& target = model[size_t(to.section)];
    target.rowHeights.insert(target.rowHeights.begin() + std::clamp(to.row, 0, target.rows), height);
    ++target.rows;
    placeSections(model, firstSectionTop());
    return model;
}

IndexPath TableView::proposedReorderTarget(double centerY) const
{
    // As on the phone, the dragged row takes a neighbour's place once its centre passes the
    // neighbour's middle: it goes before the first other row whose middle lies below its
    // centre, or at the end of the section it is over.
    const IndexPath& from = *m_reorderFrom;
    // Example: a section at 0 with no header and three 44-point rows, row 0 dragged, centre 70:
    // row 1's middle is 66, so it is passed and slot becomes 1; row 2's middle is 110, so the
    // target is row 1.
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section& section = m_sections[size_t(s)];
        double y = section.top + section.headerHeight;
        int slot = 0;
        for (int r = 0; r < section.rows; ++r) {
            double height = section.rowHeights[size_t(r)];
            bool dragged = s == from.section && r == from.row;
            if (!dragged && centerY < y + height / 2)
                return IndexPath::forRow(slot, s);
            if (!dragged)
                ++slot;
            y += height;
        }
        if (centerY < y + section.footerHeight)
            return IndexPath::forRow(slot, s);
    }
    // A centre below every section targets the end of the last one, not counting the dragged row
    // if it is from there.
    int last = int(m_sections.size()) - 1;
    int rows = m_sections[size_t(last)].rows - (from.section == last ? 1 : 0);
    return IndexPath::forRow(rows, last);
}

void TableView::beginReorder(TableViewCell& cell, const Touch& touch)
{
    auto indexPath = indexPathForCell(cell);
    if (!indexPath)
        return;
    m_reorderCell = std::static_pointer_cast<TableViewCell>(cell.sharedView());
    m_reorderFrom = indexPath;
    m_reorderTarget = *indexPath;
    // The grab is the finger's distance below the row's top, kept fixed while dragging: a finger
    // 10 points into a row at 200 keeps the row's top 10 above the finger.
    m_reorderGrab = touch.locationInView(this).y() - cell.frame().top();
    // The lifted row passes over the others: drawn see-through, its text would mix with theirs.
    m_reorderCellBackground = cell.backgroundColor();
    if (m_reorderCellBackground.alpha() < 255)
        cell.setBackgroundColor(backgroundColor().alpha() == 255 ? backgroundColor() : QColor(Qt::white));
    bringSubviewToFront(&cell);
}

void TableView::continueReorder(const Touch& touch)
{
    QRectF frame = m_reorderCell->frame();
    // The row stays inside the content: with 600 points of content and a 44-point row its top runs
    // from 0 to 556.
    double top = std::clamp(touch.locationInView(this).y() - m_reorderGrab, 0.0, std::max(0.0, m_contentHeight - frame.height()));
    View::performWithoutAnimation([&] { m_reorderCell->setFrame(QRectF(frame.left(), top, frame.width(), frame.height())); });
    IndexPath proposed = proposedReorderTarget(top + frame.height() / 2);
    IndexPath target = proposed;
    if (auto delegate = m_delegate.lock())
        target = delegate->targetIndexPathForMoveFromRowAtIndexPath(*this, *m_reorderFrom, proposed);
    // A target the delegate made up must still be a place in the table.
    int rowsThere = target.section >= 0 && target.section < int(m_sections.size()) ? m_sections[size_t(target.section)].rows : -1;
    // In its own section the dragged row is counted out, so the last valid target row is one less.
    if (target.section == m_reorderFrom->section)
        --rowsThere;
    if (rowsThere < 0 || target.row < 0 || target.row > rowsThere)
        target = proposed;
    if (target == m_reorderTarget)
        return;
    m_reorderTarget = target;
    // The other cells slide to where dropping the row at the target would put them.
    auto model = modelWithMove(*m_reorderFrom, target);
    View::animateWithDuration(reorderAnimationDuration, [&] {
        for (auto& [path, cell] : m_visibleCells)
            if (cell != m_reorderCell)
                cell->setFrame(rowRect(model, movedIndexPath(path, *m_reorderFrom, target)));
    });
}

void TableView::endReorder(bool commit)
{
    auto keepAlive = sharedView();
    auto cell = std::move(m_reorderCell);
    m_reorderCell.reset();
    // The background saved in beginReorder is put back in every case.
    cell->setBackgroundColor(m_reorderCellBackground);
    IndexPath from = *m_reorderFrom;
    IndexPath to = m_reorderTarget;
    m_reorderFrom.reset();
    // A cancelled drag, or one dropped where it started, only slides every cell back to its row.
    if (!commit || to == from) {
        View::animateWithDuration(reorderAnimationDuration, [&] {
            for (auto& [path, visible] : m_visibleCells)
                visible->setFrame(rowRect(m_sections, path));
        });
        return;
    }
    // The table takes the move first, so that it is consistent whatever the data source does.
    m_sections = modelWithMove(from, to);
    std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
    // Visible cells are rekeyed and the selection moved to match the new model.
    for (auto& [path, visible] : m_visibleCells)
        moved[movedIndexPath(path, from, to)] = visible;
    m_visibleCells = std::move(moved);
    if (m_selected)
        m_selected = movedIndexPath(*m_selected, from, to);
    View::animateWithDuration(reorderAnimationDuration, [&] {
        for (auto& [path, visible] : m_visibleCells) {
            configureCell(*visible, path);
            visible->setFrame(rowRect(m_sections, path));
        }
    });
    // The data source hears of the move last; if its counts then differ from the model, the table
    // reloads.
    if (auto dataSource = m_dataSource.lock())
        dataSource->moveRowAtIndexPath(*this, from, to);
    verifyModelAgainstDataSource();
    setNeedsLayout();
}
