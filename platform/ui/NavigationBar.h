#pragma once

// The navigation bar: a stack of navigation items of which it shows the top one — its title
// (or title view) in the middle, its left bar button or else a back button titled for the item
// below, and its right bar button. The back button asks the owner (the navigation controller)
// to go back; the bar itself never changes its stack on a tap.

#include "platform/ui/BarView.h"

#include <functional>
#include <memory>
#include <vector>

class NavigationItem;
class BarButton;
class Label;

class NavigationBar : public BarView {
public:
    explicit NavigationBar(const QRectF& frame = QRectF(0, 0, 320, barHeight));
    ~NavigationBar() override;

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return m_items; }
    void setItems(const std::vector<std::shared_ptr<NavigationItem>>& items, bool animated = false);
    void pushNavigationItem(const std::shared_ptr<NavigationItem>& item, bool animated = false);
    std::shared_ptr<NavigationItem> popNavigationItem(bool animated = false);
    std::shared_ptr<NavigationItem> topItem() const;
    std::shared_ptr<NavigationItem> backItem() const;

    void setBackAction(std::function<void()> action) { m_backAction = std::move(action); }

    // What is shown now, for tests and for the owner.
    std::shared_ptr<View> leftView() const { return m_leftView; }
    std::shared_ptr<View> rightView() const { return m_rightView; }
    std::shared_ptr<BarButton> backButton() const { return m_backButton; }
    std::shared_ptr<Label> titleLabel() const { return m_titleLabel; }
    std::shared_ptr<View> titleView() const { return m_titleView; }

    void layoutSubviews() override;

protected:
    void barAppearanceDidChange() override;

private:
    void rebuild();
    void watchItems();
    std::shared_ptr<View> viewForItem(const std::shared_ptr<class BarButtonItem>& item);

    std::vector<std::shared_ptr<NavigationItem>> m_items;
    std::function<void()> m_backAction;
    std::shared_ptr<View> m_leftView;
    std::shared_ptr<View> m_rightView;
    std::shared_ptr<BarButton> m_backButton;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<View> m_titleView;
    QSizeF m_titleViewSize;
};
