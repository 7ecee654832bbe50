#pragma once

// Where a grid gets its tiles: how many, each tile, and the tile size in portrait (the grid
// fits as many columns of that width as its own width takes).

#include <QSizeF>

#include <memory>

class GridView;
class GridViewCell;

class GridViewDataSource {
public:
    virtual ~GridViewDataSource() = default;
    virtual int numberOfItemsInGridView(GridView&) = 0;
    virtual std::shared_ptr<GridViewCell> gridViewCellForItemAtIndex(GridView&, int index) = 0;
    virtual QSizeF portraitGridCellSizeForGridView(GridView&) = 0;
};
