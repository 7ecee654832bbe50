#pragma once

// A scrolling list of rows in sections, plain or grouped. The table asks its data source for
// counts and cells and its delegate for heights and about selection and editing; it shows only
// the rows in view and keeps the cells that scroll away for reuse by their identifier.
//
// Selection: a tap highlights a row and, on release, selects it (the delegate may redirect
// or refuse). Editing: in editing mode rows show a delete (or insert) control and, when the
// data source moves rows, a reorder handle; outside editing a horizontal swipe offers delete.
// The red confirmation button commits the delete through the data source; releasing a dragged
// row reports the move. The data source may reload or update the table from inside those
// calls: the table holds no state across them and checks its counts afterwards.
//
// Updates (insert/delete rows or sections, reload rows or sections) refer to old positions
// for deletions and to new positions for insertions, as on the phone; an update that does not
// match the data source's new counts is logged and handled as a full reload.

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class TableViewDataSource;
class TableViewDelegate;
class Label;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewCellSeparatorStyle { None, SingleLine };

class TableView : public ScrollView {
public:
    static constexpr double defaultRowHeight = 44;
    static constexpr double plainSectionHeaderHeight = 22;
    static constexpr double groupedSectionGap = 10;
    static constexpr double groupedInset = 10;
    static constexpr double updateAnimationDuration = 0.3;

    explicit TableView(const QRectF& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return m_style; }

    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
    std::shared_ptr<TableViewDelegate> delegate() const { return m_delegate.lock(); }

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    const QColor& separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor& color);
    const std::shared_ptr<View>& tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(std::shared_ptr<View> view);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsSelectionDuringEditing() const { return m_allowsSelectionDuringEditing; }
    void setAllowsSelectionDuringEditing(bool allows) { m_allowsSelectionDuringEditing = allows; }

    bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool animated = false);

    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void reloadSections(const std::set<int>& sections, TableViewRowAnimation animation);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void insertSections(const std::set<int>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::set<int>& sections, TableViewRowAnimation animation);
    void beginUpdates();
    void endUpdates();

    int numberOfSections();
    int numberOfRowsInSection(int section);
    QRectF rectForRowAtIndexPath(const IndexPath& indexPath);
    QRectF rectForSection(int section);
    std::optional<IndexPath> indexPathForRowAtPoint(const QPointF& point);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    // Cells on screen (the table lays itself out first).
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    // The section index strip on the right (null when the data source gives no titles).
    std::shared_ptr<View> sectionIndexView() const { return m_sectionIndexView; }
    void scrollToSectionIndex(int index);

    // From the cells' buttons.
    void accessoryButtonTapped(TableViewCell& cell);
    void editingControlTapped(TableViewCell& cell);
    void deleteConfirmationTapped(TableViewCell& cell);
    std::string deleteConfirmationTitle(TableViewCell& cell);

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    bool touchMayScroll(const Touch& touch) const override;

private:
    struct Section {
        int rows { 0 };
        std::vector<double> rowHeights;
        double top { 0 };
        double headerHeight { 0 };
        double footerHeight { 0 };
        std::string headerTitle;
        std::string footerTitle;
    };
    enum class UpdateKind { InsertRows, DeleteRows, ReloadRows, InsertSections, DeleteSections, ReloadSections };
    struct Update {
        UpdateKind kind;
        std::vector<IndexPath> rows;
        std::set<int> sections;
        TableViewRowAnimation animation;
    };

    void ensureModel();
    std::vector<Section> buildModel();
    static void placeSections(std::vector<Section>& sections, double start);
    double firstSectionTop() const;
    QRectF rowRect(const std::vector<Section>& model, const IndexPath& indexPath) const;
    void tile();
    std::shared_ptr<TableViewCell> makeCell(const IndexPath& indexPath);
    void configureCell(TableViewCell& cell, const IndexPath& indexPath);
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    void recycleAllCells();
    void layoutHeaders();
    void layoutSectionIndex();
    TableViewCell* cellContaining(View* view) const;
    void queueUpdate(Update update);
    void applyUpdates(std::vector<Update> updates);
    void verifyModelAgainstDataSource();
    void hideDeleteConfirmation();
    void showDeleteConfirmation(const IndexPath& indexPath);
    void selectFromTouch(const IndexPath& indexPath);
    void beginReorder(TableViewCell& cell, const Touch& touch);
    void continueReorder(const Touch& touch);
    void endReorder(bool commit);
    IndexPath proposedReorderTarget(double centerY) const;
    static IndexPath movedIndexPath(const IndexPath& indexPath, const IndexPath& from, const IndexPath& to);
    std::vector<Section> modelWithMove(const IndexPath& from, const IndexPath& to) const;

    TableViewStyle m_style;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_delegate;
    double m_rowHeight { defaultRowHeight };
    TableViewCellSeparatorStyle m_separatorStyle { TableViewCellSeparatorStyle::SingleLine };
    QColor m_separatorColor { 224, 224, 224 };
    std::shared_ptr<View> m_tableHeaderView;
    std::shared_ptr<View> m_tableFooterView;
    bool m_allowsSelection { true };
    bool m_allowsSelectionDuringEditing { false };
    bool m_editing { false };

    bool m_modelValid { false };
    std::vector<Section> m_sections;
    double m_contentHeight { 0 };
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_visibleCells;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_reusableCells;
    std::map<int, std::shared_ptr<View>> m_headerViews;
    std::map<int, std::shared_ptr<View>> m_footerViews;
    std::shared_ptr<View> m_sectionIndexView;
    std::vector<std::string> m_sectionIndexTitles;

    std::optional<IndexPath> m_selected;
    std::optional<IndexPath> m_confirmingDelete;
    int m_updateDepth { 0 };
    std::vector<Update> m_pendingUpdates;
    bool m_tiling { false };

    // The current touch.
    std::weak_ptr<TableViewCell> m_pressedCell;
    QPointF m_touchStart;
    bool m_touchConsumed { false };

    // Reordering.
    std::shared_ptr<TableViewCell> m_reorderCell;
    std::optional<IndexPath> m_reorderFrom;
    IndexPath m_reorderTarget;
    double m_reorderGrab { 0 };
    // The lifted row's own background, given back when it is dropped.
    QColor m_reorderCellBackground;
};
