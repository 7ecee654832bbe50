#pragma once

// The vault browser's list: one row per item, folders with their item count, files with
// their thumbnail (and a taller row with the duration for videos).
//
// Browse mode: a tap opens an item and a file row's accessory button opens its menu. Edit
// mode: the table shows delete controls and reorder handles (only for items that can be
// deleted or moved); a tap opens nothing. The list never ticks items: its selection stays
// empty.

#include "Classes/CustomUI/BaseDMControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

class DMListControlDataSource;

class DMListControl : public BaseDMControl, public TableViewDataSource, public TableViewDelegate {
private:
    struct CreationToken {
        explicit CreationToken() = default;
    };

public:
    static constexpr double kVideoRowHeight = 80;
    static constexpr double kRowHeight = 50;

    // The table keeps the list as its (weak) data source and delegate, which needs the list's
    // own shared pointer: lists are made only through create().
    static std::shared_ptr<DMListControl> create(const QRectF& frame);
    DMListControl(CreationToken, const QRectF& frame);

    std::shared_ptr<DMListControlDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<DMListControlDataSource>& dataSource) { m_dataSource = dataSource; }
    const std::shared_ptr<TableView>& tblContent() const { return m_tblContent; }

    void setMode(int mode) override;
    void reloadData() override;
    void reloadItem(const std::shared_ptr<BaseEntity>& item) override;

    // TableViewDataSource
    int numberOfRowsInSection(TableView& tableView, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    bool canMoveRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    bool respondsToCommitEditingStyle() const override { return true; }
    void commitEditingStyle(TableView& tableView, TableViewCellEditingStyle editingStyle, const IndexPath& indexPath) override;
    bool respondsToMoveRowAtIndexPath() const override { return true; }
    void moveRowAtIndexPath(TableView& tableView, const IndexPath& fromIndexPath, const IndexPath& toIndexPath) override;

    // TableViewDelegate
    std::optional<double> heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    void accessoryButtonTappedForRowWithIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;

private:
    std::shared_ptr<BaseEntity> itemAt(const IndexPath& indexPath) const;
    // Whether a row may be dragged: items that can move, except the fixed folders.
    static bool isMovable(const std::shared_ptr<BaseEntity>& item);

    std::shared_ptr<TableView> m_tblContent;
    std::weak_ptr<DMListControlDataSource> m_dataSource;
};
