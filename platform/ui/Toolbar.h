#pragma once

// The bottom toolbar: a row of bar button items. Flexible spaces share the width left over;
// fixed spaces take their width; buttons size to their content (or their item's width).

#include "platform/ui/BarView.h"

#include <memory>
#include <vector>

class BarButtonItem;

class Toolbar : public BarView {
public:
    explicit Toolbar(const QRectF& frame = QRectF(0, 0, 320, barHeight));
    ~Toolbar() override;

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return m_items; }
    void setItems(const std::vector<std::shared_ptr<BarButtonItem>>& items, bool animated = false);
    // The view shown for each item (null for spaces), in item order.
    const std::vector<std::shared_ptr<View>>& itemViews() const { return m_itemViews; }
    std::shared_ptr<View> viewForItem(const BarButtonItem* item) const;

    void layoutSubviews() override;

protected:
    void barAppearanceDidChange() override;

private:
    void rebuild();
    void releaseItems();

    std::vector<std::shared_ptr<BarButtonItem>> m_items;
    std::vector<std::shared_ptr<View>> m_itemViews;
};
