#include "platform/ui/NavigationBar.h"

#include "platform/ui/BarButton.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double edgeMargin = 5;
constexpr double titleGap = 6;
// The phone's back button says "Back" when the screen below has no title.
constexpr const char* defaultBackTitle = "Back";
}

NavigationBar::NavigationBar(const QRectF& frame)
    : BarView(frame)
{
    m_titleLabel = std::make_shared<Label>();
    m_titleLabel->setFont(Font::boldSystemFont(20));
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setShadowColor(QColor(0, 0, 0, 128));
    m_titleLabel->setShadowOffset(QPointF(0, -1));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    addSubview(m_titleLabel);
    setAutoresizingMask(AutoresizingFlexibleWidth);
}

NavigationBar::~NavigationBar()
{
    for (auto& item : m_items)
        item->setChangeHandler(nullptr);
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const { return m_items.empty() ? nullptr : m_items.back(); }

std::shared_ptr<NavigationItem> NavigationBar::backItem() const { return m_items.size() < 2 ? nullptr : m_items[m_items.size() - 2]; }

void NavigationBar::setItems(const std::vector<std::shared_ptr<NavigationItem>>& items, bool)
{
    for (auto& item : m_items)
        item->setChangeHandler(nullptr);
    m_items = items;
    rebuild();
}

void NavigationBar::pushNavigationItem(const std::shared_ptr<NavigationItem>& item, bool)
{
    if (!item)
        return;
    if (auto top = topItem())
        top->setChangeHandler(nullptr);
    m_items.push_back(item);
    rebuild();
}

std::shared_ptr<NavigationItem> NavigationBar::popNavigationItem(bool)
{
    if (m_items.empty())
        return nullptr;
    auto item = m_items.back();
    item->setChangeHandler(nullptr);
    m_items.pop_back();
    rebuild();
    return item;
}

void NavigationBar::watchItems()
{
    // Only the top item and the one below it (for the back title) show.
    auto top = topItem();
    auto back = backItem();
    for (auto& item : m_items)
        item->setChangeHandler(nullptr);
    // The handler runs while this bar lives: the bar clears it before it goes.
    auto refresh = [this] { rebuild(); };
    if (top)
        top->setChangeHandler(refresh);
    if (back)
        back->setChangeHandler(refresh);
}

std::shared_ptr<View> NavigationBar::viewForItem(const std::shared_ptr<BarButtonItem>& item)
{
    if (!item)
        return nullptr;
    item->setChangeHandler([this] { rebuild(); });
    if (item->customView())
        return item->customView();
    auto button = std::make_shared<BarButton>(item);
    button->setButtonColor(buttonColor());
    button->setBordersPlainItems(true);
    return button;
}

void NavigationBar::rebuild()
{
    // A title view that stays is left in place: taking it off the bar would end its editing
    // whenever the screen changes a bar button (a title field showing Done as it begins).
    auto staying = topItem() ? topItem()->titleView() : nullptr;
    for (auto* view : { &m_leftView, &m_rightView, &m_titleView }) {
        if (*view && *view == staying && view == &m_titleView)
            continue;
        if (*view) {
            if (auto button = std::dynamic_pointer_cast<BarButton>(*view); button && button->item())
                button->item()->setChangeHandler(nullptr);
            (*view)->removeFromSuperview();
            view->reset();
        }
    }
    if (m_backButton) {
        m_backButton->removeFromSuperview();
        m_backButton.reset();
    }
    watchItems();
    auto top = topItem();
    m_titleLabel->setText(top ? top->title() : std::string());
    if (!top) {
        setNeedsLayout();
        return;
    }
    if (top->titleView() && top->titleView() != m_titleView) {
        m_titleView = top->titleView();
        // The size the screen gave it: the bar narrows it beside wide buttons and lets it
        // grow back when they go.
        m_titleViewSize = m_titleView->bounds().size();
        addSubview(m_titleView);
    }
    m_titleLabel->setHidden(m_titleView != nullptr);
    if (top->leftBarButtonItem()) {
        m_leftView = viewForItem(top->leftBarButtonItem());
    } else if (auto back = backItem(); back && !top->hidesBackButton()) {
        std::string title = back->backBarButtonItem() && !back->backBarButtonItem()->title().empty() ? back->backBarButtonItem()->title()
            : !back->title().empty()                                                                 ? back->title()
                                                                                                     : defaultBackTitle;
        m_backButton = std::make_shared<BarButton>(nullptr, BarButton::Shape::Back);
        m_backButton->setBackTitle(title);
        m_backButton->setButtonColor(buttonColor());
        m_backButton->addTarget(ControlEventTouchUpInside, [this](Control&) {
            if (m_backAction) {
                auto action = m_backAction;
                action();
            }
        });
        m_leftView = m_backButton;
    }
    if (top->rightBarButtonItem())
        m_rightView = viewForItem(top->rightBarButtonItem());
    if (m_leftView)
        addSubview(m_leftView);
    if (m_rightView)
        addSubview(m_rightView);
    setNeedsLayout();
}

void NavigationBar::barAppearanceDidChange()
{
    BarView::barAppearanceDidChange();
    for (auto& view : { m_leftView, m_rightView })
        if (auto button = std::dynamic_pointer_cast<BarButton>(view))
            button->setButtonColor(buttonColor());
}

void NavigationBar::layoutSubviews()
{
    QRectF area = bounds();
    auto place = [&](const std::shared_ptr<View>& view, bool left) {
        if (!view)
            return 0.0;
        QSizeF size = std::dynamic_pointer_cast<BarButton>(view) ? view->sizeThatFits(QSizeF()) : view->bounds().size();
        size.setWidth(std::min(size.width(), area.width() / 2 - edgeMargin));
        double x = left ? area.left() + edgeMargin : area.right() - edgeMargin - size.width();
        view->setFrame(QRectF(x, area.top() + (area.height() - size.height()) / 2, size.width(), size.height()));
        return size.width() + edgeMargin;
    };
    double leftUsed = place(m_leftView, true);
    double rightUsed = place(m_rightView, false);
    // The title is centred on the bar when it fits there between the buttons. A longer one
    // takes the free width beside the wider button and stays as near the centre as that
    // allows; only a title wider than all the free width is cut short.
    double sideUsed = std::max(leftUsed, rightUsed) + titleGap;
    QRectF titleArea(area.left() + sideUsed, area.top(), std::max(0.0, area.width() - 2 * sideUsed), area.height());
    const QRectF freeArea(area.left() + leftUsed + titleGap, area.top(),
        std::max(0.0, area.width() - leftUsed - rightUsed - 2 * titleGap), area.height());
    const double wanted = std::ceil(m_titleLabel->sizeThatFits(QSizeF(area.width(), area.height())).width());
    if (wanted > titleArea.width()) {
        const double width = std::min(wanted, freeArea.width());
        const double x = std::clamp(area.center().x() - width / 2, freeArea.left(), freeArea.right() - width);
        titleArea = QRectF(x, area.top(), width, area.height());
    }
    if (m_titleView) {
        // A title view (a title field, say) is placed by the same rule as a title.
        QSizeF size = m_titleViewSize;
        size.setWidth(std::min(size.width(), freeArea.width()));
        size.setHeight(std::min(size.height(), area.height()));
        const double x = std::clamp(area.center().x() - size.width() / 2, freeArea.left(), freeArea.right() - size.width());
        m_titleView->setFrame(QRectF(x, area.center().y() - size.height() / 2, size.width(), size.height()));
    }
    m_titleLabel->setFrame(titleArea);
}
