/*
 * Shows a Toolbar's bar button items as a row of views. m_items and m_itemViews are parallel
 * vectors with one entry per item, so an index means the same item in both. setItems stores the
 * items, and rebuild() makes one view per item, either its custom view, a new BarButton, or null
 * for a space. rebuild() also installs change handlers that call rebuild() again. layoutSubviews
 * then sets the widths and positions.
 */
#include "platform/ui/Toolbar.h"

#include "platform/ui/BarButton.h"
#include "platform/ui/BarButtonItem.h"

namespace {
// Inset from the bar's left and right edges.
constexpr double edgeMargin = 6;
// Space between neighbouring items, spaces included.
constexpr double itemGap = 10;
}

Toolbar::Toolbar(const QRectF& frame)
    : BarView(frame)
{
    // The bar stretches with its superview's width and keeps its distance from the superview's
    // bottom.
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
}

// The items' handlers capture this toolbar as a raw pointer, so they are cleared before it goes.
Toolbar::~Toolbar() { releaseItems(); }

void Toolbar::releaseItems()
{
    for (auto& item : m_items)
        item->setChangeHandler(nullptr);
}

void Toolbar::setItems(const std::vector<std::shared_ptr<BarButtonItem>>& items, bool)
{
    releaseItems();
    m_items.clear();
    // Null entries are dropped, so m_items holds no null item.
    for (auto& item : items)
        if (item)
            m_items.push_back(item);
    rebuild();
}

std::shared_ptr<View> Toolbar::viewForItem(const BarButtonItem* item) const
{
    // Items are matched by address; an unknown item or a space gives null.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return m_itemViews[i];
    return nullptr;
}

void Toolbar::rebuild()
{
    // All old views leave the bar first; a custom view is added again below.
    for (auto& view : m_itemViews)
        if (view)
            view->removeFromSuperview();
    m_itemViews.clear();
    for (auto& item : m_items) {
        // The handler runs while this toolbar lives: it clears it before it goes.
        item->setChangeHandler([this] { rebuild(); });
        std::shared_ptr<View> view;
        if (item->customView()) {
            view = item->customView();
        } else if (!item->isSpace()) {
            auto button = std::make_shared<BarButton>(item);
            button->setButtonColor(buttonColor());
            view = button;
        }
        if (view)
            addSubview(view);
        m_itemViews.push_back(view);
    }
    setNeedsLayout();
}

void Toolbar::barAppearanceDidChange()
{
    BarView::barAppearanceDidChange();
    // Only BarButtons are recoloured; custom views keep their own colours.
    for (auto& view : m_itemViews)
        if (auto button = std::dynamic_pointer_cast<BarButton>(view))
            button->setButtonColor(buttonColor());
}

void Toolbar::layoutSubviews()
{
    QRectF area = bounds().adjusted(edgeMargin, 0, -edgeMargin, 0);
    std::vector<double> widths(m_items.size(), 0);
    double used = 0;
    int flexible = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        auto& item = m_items[i];
        if (item->isFlexibleSpace()) {
            ++flexible;
            continue;
        }
        // Fixed spaces use the item's width, custom views their current width, and buttons the
        // width they fit.
        if (item->isFixedSpace())
            widths[i] = item->width();
        else if (item->customView())
            widths[i] = item->customView()->bounds().width();
        else
            widths[i] = m_itemViews[i]->sizeThatFits(QSizeF()).width();
        used += widths[i];
    }
    // n items have n - 1 gaps: four items take 30 points of gaps.
    double gaps = m_items.size() > 1 ? itemGap * double(m_items.size() - 1) : 0;
    // Never negative: items that are too wide run past the right margin instead of being squeezed.
    double spare = std::max(0.0, area.width() - used - gaps);
    double x = area.left();
    if (flexible == 0 && !m_items.empty())
        x += spare / 2; // no flexible space: the items sit in the middle
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Each flexible space takes an equal share: 120 spare points and two flexible spaces give
        // 60 each.
        double width = m_items[i]->isFlexibleSpace() ? spare / flexible : widths[i];
        if (auto& view = m_itemViews[i]) {
            // Heights are capped at the bar's height, and each view is centred vertically.
            double height = m_items[i]->customView() ? view->bounds().height() : view->sizeThatFits(QSizeF()).height();
            height = std::min(height, bounds().height());
            view->setFrame(QRectF(x, bounds().top() + (bounds().height() - height) / 2, width, height));
        }
        // Spaces advance x even though they have no view.
        x += width + itemGap;
    }
}
