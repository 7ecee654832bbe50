#pragma once

class TiloraItem;

// How a launcher item reports to its grid.
class TiloraItemDelegate {
public:
    virtual ~TiloraItemDelegate() = default;
    // The user confirmed the removal; the item has started fading out.
    virtual void didDeleteItem(TiloraItem& item) = 0;
};
