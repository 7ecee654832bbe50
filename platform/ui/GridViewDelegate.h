#pragma once

// What a grid tells about its tiles' selection. A tap selects a tile (the one selected before
// is deselected first, without a report); deselectItemAtIndex reports the deselection.

class GridView;

class GridViewDelegate {
public:
    virtual ~GridViewDelegate() = default;
    virtual void gridViewDidSelectItemAtIndex(GridView&, int) { }
    virtual void gridViewDidDeselectItemAtIndex(GridView&, int) { }
};
