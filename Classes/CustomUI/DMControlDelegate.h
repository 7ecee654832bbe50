#pragma once

// How the vault browser's content controls (list and thumbnail grid) report to the browser.
// The controls never touch the vault store: they report what the user did, and the browser
// changes the folder and the vault.

#include <memory>

class BaseEntity;
class BaseDMControl;

class DMControlDelegate {
public:
    virtual ~DMControlDelegate() = default;

    // Asked by the grid before it ticks an item in edit mode.
    virtual bool canSelectItem(const std::shared_ptr<BaseEntity>& item) = 0;
    // A tap in browse mode: open it.
    virtual void itemWasSelected(const std::shared_ptr<BaseEntity>& item) = 0;
    // The control has already moved (list) or exchanged (grid) the item at `index` to `toIndex`;
    // both are positions in the data source's order before the change.
    virtual void moveItemAtIndex(int index, int toIndex) = 0;
    // When this returns, the data source must report one item fewer if the item is gone:
    // the list then animates its row away instead of reloading.
    virtual void deleteItemAtIndex(int index, bool needReload) = 0;
    // A one-second hold on a tile, or a file row's accessory button, in browse mode.
    virtual void itemWasLongPressed(const std::shared_ptr<BaseEntity>& item) = 0;
    virtual void controlDidFinishUpdate(BaseDMControl& control) = 0;
};
