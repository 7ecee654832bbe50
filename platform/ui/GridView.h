#pragma once

// A scrolling grid of tiles in rows: as many columns as tiles of the data source's size fit
// across the grid, rows one under the other, a background view behind them that stays put
// while the tiles scroll. Every tile is made on reloadData (the grids here are small); tiles
// are reused by identifier across reloads. A tap on a tile selects it.

#include "platform/ui/ScrollView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class GridViewCell;
class GridViewDataSource;
class GridViewDelegate;

class GridView : public ScrollView {
public:
    explicit GridView(const QRectF& frame = {});
    ~GridView() override;

    void setDataSource(std::weak_ptr<GridViewDataSource> dataSource) { m_dataSource = std::move(dataSource); }
    std::shared_ptr<GridViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setGridDelegate(std::weak_ptr<GridViewDelegate> delegate) { m_gridDelegate = std::move(delegate); }
    std::shared_ptr<GridViewDelegate> gridDelegate() const { return m_gridDelegate.lock(); }

    // Behind the tiles, the size of the grid; never null.
    const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }

    void reloadData();
    int numberOfItems() const { return int(m_cells.size()); }
    int numberOfColumns() const { return m_columns; }
    std::shared_ptr<GridViewCell> cellForItemAtIndex(int index) const;
    std::vector<std::shared_ptr<GridViewCell>> visibleCells() const;
    std::optional<int> indexForCell(const GridViewCell& cell) const;
    std::shared_ptr<GridViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    QRectF rectForItemAtIndex(int index) const;

    std::optional<int> indexOfSelectedItem() const { return m_selected; }
    void selectItemAtIndex(int index);
    // Reports the deselection to the delegate.
    void deselectItemAtIndex(int index);

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    void placeCells();
    int columnsForWidth(double width) const;

    std::weak_ptr<GridViewDataSource> m_dataSource;
    std::weak_ptr<GridViewDelegate> m_gridDelegate;
    std::shared_ptr<View> m_backgroundView;
    std::vector<std::shared_ptr<GridViewCell>> m_cells;
    std::vector<std::shared_ptr<GridViewCell>> m_reusable;
    QSizeF m_cellSize;
    int m_columns { 1 };
    std::optional<int> m_selected;
    std::weak_ptr<GridViewCell> m_pressed;
};
