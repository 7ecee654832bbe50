/*
 * Runs the App Vault grid: a paging scroll view holding pages of items, a page control kept in
 * step with it, and an editing mode in which items jiggle, are dragged and are deleted. Outside
 * editing, a touch down arms a hold timer that begins editing and lifts the item. In editing, a
 * touch down lifts it at once, and forwarded moves drag it, reorder m_pages and arm page turns
 * near the edges. layoutItems alone frames items from m_pages, so every reordering ends with it.
 * endEditing drops empty pages, saves the order and asks the helper to refresh.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraView.h"

#include "Classes/Common/Constants.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppsDataCache.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/HelperClient.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraItem.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraPageControl.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraScrollView.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraViewDelegate.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Timer.h"
#include "platform/ipc/DistributedMessagingCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace {

// Neighbouring icons lean opposite ways, and every swing flips them all.
bool animatesLeft = false;

}

// setUp runs after make_shared, once a shared_ptr owns the view, because it hands out weak
// pointers to the view.
std::shared_ptr<TiloraView> TiloraView::create(const QRectF& frame)
{
    auto view = std::make_shared<TiloraView>(frame);
    view->setUp();
    return view;
}

TiloraView::TiloraView(const QRectF& frame)
    : View(frame)
{
}

TiloraView::~TiloraView()
{
    // Cancels pending timers; their callbacks hold the grid only weakly.
    stopTimers();
}

std::weak_ptr<TiloraView> TiloraView::weakSelf()
{
    return std::static_pointer_cast<TiloraView>(sharedView());
}

void TiloraView::setUp()
{
    const double width = bounds().width();
    const double height = bounds().height();

    m_pagesScrollView = std::make_shared<TiloraScrollView>(QRectF(0, 0, width, height));
    m_pagesScrollView->setDelegate(weakSelf());
    m_pagesScrollView->setPagingEnabled(true);
    m_pagesScrollView->setShowsHorizontalScrollIndicator(false);
    m_pagesScrollView->setShowsVerticalScrollIndicator(false);
    m_pagesScrollView->setAlwaysBounceHorizontal(true);
    m_pagesScrollView->setScrollsToTop(false);
    m_pagesScrollView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_pagesScrollView->setDelaysContentTouches(true);
    m_pagesScrollView->setMultipleTouchEnabled(false);
    addSubview(m_pagesScrollView);

    m_pageControl = std::make_shared<TiloraPageControl>(QRectF(0, height - pageDotsHeight, width, pageDotsHeight));
    // One page to begin with, so the page control stays hidden until layoutItems reports more.
    m_pageControl->setNumberOfPages(1);
    m_pageControl->setCurrentPage(0);
    m_pageControl->setBackgroundColor(Qt::transparent);
    auto weak = weakSelf();
    m_pageControl->addTarget(ControlEventValueChanged, [weak](Control&) {
        if (auto self = weak.lock())
            self->pageChanged();
    });
    addSubview(m_pageControl);
}

void TiloraView::setPages(Pages pages)
{
    m_pages = std::move(pages);
    layoutItems();
}

bool TiloraView::isHoldPending() const { return m_itemHoldTimer && m_itemHoldTimer->isValid(); }
bool TiloraView::isPageTurnPending() const { return m_movePagesTimer && m_movePagesTimer->isValid(); }

QRectF TiloraView::slotFrame(int page, int slot) const
{
    const double pageWidth = m_pagesScrollView->frame().width();
    // Slots fill rows left to right: with 4 columns and 320-wide pages, slot 6 on page 1 sits at x
    // = 320 + 160 and y = topMargin + 90.
    return QRectF(page * pageWidth + m_itemWidth * (slot % m_columnCount), topMargin + m_itemHeight * (slot / m_columnCount), m_itemWidth,
        m_itemHeight);
}

int TiloraView::shownPage() const
{
    const double pageWidth = m_pagesScrollView->frame().width();
    // Rounds down, so a page counts as shown until the offset reaches the next page's start; a
    // zero-width frame reports page 0.
    return pageWidth > 0 ? int(std::floor(m_pagesScrollView->contentOffset().x() / pageWidth)) : 0;
}

void TiloraView::updateContentSize()
{
    m_pagesScrollView->setContentSize(QSizeF(m_pagesScrollView->frame().width() * m_pages.size(), m_pagesScrollView->frame().height()));
}

// Layout.

void TiloraView::layoutLauncher()
{
    if (!m_pagesScrollView)
        return;
    const QRectF area = bounds();
    m_pagesScrollView->setFrame(area);
    m_pageControl->setFrame(QRectF(0, area.height() - pageDotsHeight, area.width(), pageDotsHeight));
    m_pageControl->setNeedsDisplay();
    layoutItems();
    // Brings the page control's page back into view after the page width changed.
    m_pagesScrollView->setContentOffset(QPointF(m_pagesScrollView->frame().width() * m_pageControl->currentPage(), 0));
}

void TiloraView::layoutItems()
{
    // The grid's dimensions are set again on every layout; slotFrame and dragItemTo read them.
    m_columnCount = 4;
    m_rowCount = 4;
    m_itemWidth = TiloraItem::itemWidth;
    m_itemHeight = TiloraItem::itemHeight;
    const double pageWidth = m_pagesScrollView->frame().width();
    auto dragged = m_draggingItem.lock();

    for (size_t p = 0; p < m_pages.size(); ++p) {
        for (size_t k = 0; k < m_pages[p].size(); ++k) {
            auto& item = m_pages[p][k];
            const QRectF slot = slotFrame(int(p), int(k));
            // An item without a superview is new, so it is framed, wired and added once; later
            // calls only move it.
            if (!item->superviewPointer()) {
                item->setFrame(slot);
                item->setDelegate(std::static_pointer_cast<TiloraItemDelegate>(std::static_pointer_cast<TiloraView>(sharedView())));
                item->layoutItem();
                addItemTargets(*item);
                m_pagesScrollView->addSubview(item);
            } else if (item != dragged) {
                item->setTransform(QTransform());
                // Only items whose slot changed move.
                if (item->frame().topLeft() != slot.topLeft())
                    item->setFrame(slot);
            }
            // Close boxes follow editing mode, including on items just added.
            item->closeButton()->setHidden(!m_editing);
        }
    }

    m_pageControl->setNumberOfPages(int(m_pages.size()));
    // The content is one page width per page and four item rows high.
    m_pagesScrollView->setContentSize(QSizeF(pageWidth * m_pages.size(), m_rowCount * m_itemHeight));
    m_itemsAdded = true;
}

void TiloraView::addItemTargets(TiloraItem& item)
{
    auto weak = weakSelf();
    // Makes a target that routes the control event, through a weak pointer, to the given handler
    // with the sender as the item.
    auto target = [weak](void (TiloraView::*handler)(TiloraItem&)) {
        return [weak, handler](Control& sender) {
            if (auto self = weak.lock())
                ((*self).*handler)(static_cast<TiloraItem&>(sender));
        };
    };
    item.addTarget(ControlEventTouchDown, target(&TiloraView::itemTouchedDown));
    item.addTarget(ControlEventTouchUpInside, target(&TiloraView::itemTouchedUpInside));
    item.addTarget(ControlEventTouchUpOutside, target(&TiloraView::itemTouchedUpOutside));
    item.addTarget(ControlEventTouchCancel, target(&TiloraView::itemTouchCancelled));
}

// Touches on items.

void TiloraView::itemTouchedDown(TiloraItem& item)
{
    // Outside editing, a touch down only arms the hold timer; a release before it fires counts as
    // a selection.
    if (!m_editing) {
        stopHoldTimer();
        auto weak = weakSelf();
        // Weak, so an item removed before the hold ends is not lifted.
        std::weak_ptr<TiloraItem> weakItem = std::static_pointer_cast<TiloraItem>(item.sharedView());
        m_itemHoldTimer = Timer::scheduled(holdInterval, false, [weak, weakItem](Timer&) {
            if (auto self = weak.lock())
                self->itemHoldTimer(weakItem);
        });
        return;
    }
    // Only one item is dragged at a time; another touch down while one is lifted changes nothing.
    if (!m_draggingItem.lock()) {
        liftItem(item);
        // A drag must not turn into a scroll of the pages: the phone's scroll view never takes
        // a touch away from a control, and ours would.
        m_pagesScrollView->setScrollEnabled(false);
    }
}

void TiloraView::itemHoldTimer(const std::weak_ptr<TiloraItem>& weakItem)
{
    // The one-shot timer has fired; dropping it makes isHoldPending false.
    m_itemHoldTimer.reset();
    auto item = weakItem.lock();
    if (!item)
        return;
    beginEditing();
    item->setSelected(false);
    item->setHighlighted(false);
    liftItem(*item);
    m_pagesScrollView->setScrollEnabled(false);
}

void TiloraView::liftItem(TiloraItem& item)
{
    m_draggingItem = std::static_pointer_cast<TiloraItem>(item.sharedView());
    item.setDragging(true);
    // Brought to the front so it draws above the items it passes over.
    m_pagesScrollView->bringSubviewToFront(&item);
    m_dragging = true;
}

void TiloraView::itemTouchedUpInside(TiloraItem& item)
{
    if (!m_editing) {
        // A tap ends the pending hold, so the hold cannot begin editing after the launch.
        stopTimers();
        // Holds the grid in case the delegate's response releases it.
        auto protector = sharedView();
        if (auto delegate = m_delegate.lock())
            delegate->launcherViewItemSelected(item);
        m_pagesScrollView->setScrollEnabled(true);
        return;
    }
    // In editing, any release drops the lifted item, whether inside or outside.
    dropItem();
}

void TiloraView::itemTouchedUpOutside(TiloraItem&)
{
    stopHoldTimer();
    stopPageTurnTimer();
    dropItem();
}

void TiloraView::itemTouchCancelled(TiloraItem& item)
{
    // A cancel in editing counts as a release in place; outside editing it takes the outside path,
    // so no selection is reported.
    if (m_editing)
        itemTouchedUpInside(item);
    else
        itemTouchedUpOutside(item);
}

void TiloraView::dropItem()
{
    m_dragging = false;
    if (auto item = m_draggingItem.lock())
        item->setDragging(false);
    m_draggingItem.reset();
    m_pagesScrollView->setScrollEnabled(true);
    // A pending page turn still happens after the drop, with nothing to carry.
    View::animateWithDuration(layoutDuration, [this] { layoutItems(); });
}

// Dragging.

void TiloraView::touchesMoved(const TouchSet& touches, const Event& event)
{
    auto protector = sharedView();
    View::touchesMoved(touches, event);
    // Moves arrive here from the items and the scroll view, but they drag something only while an
    // item is lifted.
    if (!m_dragging)
        return;
    for (const auto& touch : touches)
        dragItemTo(touch->locationInView(this));
}

std::optional<NItemLocation> TiloraView::locationOf(const TiloraItem& item) const
{
    for (size_t p = 0; p < m_pages.size(); ++p) {
        for (size_t k = 0; k < m_pages[p].size(); ++k) {
            if (m_pages[p][k].get() == &item)
                return NItemLocation { int(p), int(k) };
        }
    }
    return std::nullopt;
}

NItemLocation TiloraView::itemLocation() const
{
    auto item = m_draggingItem.lock();
    // Gives the empty location when nothing is dragged or the item is no longer on a page.
    return item ? locationOf(*item).value_or(NItemLocation {}) : NItemLocation {};
}

void TiloraView::dragItemTo(const QPointF& location)
{
    auto item = m_draggingItem.lock();
    if (!item)
        return;
    const QPointF offset = m_pagesScrollView->contentOffset();
    const double pageWidth = m_pagesScrollView->frame().width();
    // The touch is in the grid's coordinates and the item in the scroll view's content, so the
    // horizontal offset is added.
    item->setCenter(QPointF(location.x() + offset.x(), location.y()));

    const QPointF center = item->center();
    // The slot under the item's centre on the shown page is row times columns plus column: with 80
    // by 90 items and a centre at (200, 150) within the page, 1 * 4 + 2 = 6.
    const int target = int(std::floor(center.y() / m_itemHeight)) * m_columnCount + int(std::floor((center.x() - offset.x()) / m_itemWidth));
    const int page = shownPage();
    auto current = locationOf(*item);
    // Only an item on a page moves; and the same slot on another page is a move too.
    if (current && page >= 0 && size_t(page) < m_pages.size() && (target != current->sindex || page != current->page)) {
        auto& from = m_pages[size_t(current->page)];
        // Removed first, so on the same page the later slots shift down by one before the insert.
        from.erase(from.begin() + current->sindex);
        auto& shown = m_pages[size_t(page)];
        // A target past the end, such as an empty row below the last item, appends instead, and
        // the other items are laid out again only at the drop.
        if (unsigned(target) > shown.size()) {
            shown.push_back(item);
            organizePages();
        } else {
            shown.insert(shown.begin() + target, item);
            organizePages();
            View::animateWithDuration(layoutDuration, [this] { layoutItems(); });
        }
    }

    const double x = location.x() + offset.x();
    // Near the left edge the grid turns back unless it is on the first page, near the right edge
    // it turns on, and elsewhere a pending turn is cancelled. A turn already armed is not
    // restarted, so the finger must stay there for the whole interval.
    if (x < offset.x() + pageTurnEdge) {
        if (page > 0 && !isPageTurnPending())
            startPageTurn(PageTurn::Left);
    } else if (x > offset.x() + pageWidth - pageTurnEdge) {
        if (!isPageTurnPending())
            startPageTurn(PageTurn::Right);
    } else {
        stopPageTurnTimer();
    }
}

void TiloraView::organizePages()
{
    for (size_t p = 0; p < m_pages.size(); ++p) {
        // Each page's surplus goes, last item first, to the front of the next page, and a page is
        // added at the end when needed. For example, one item too many moves the last item to slot
        // 0 of the next page.
        while (m_pages[p].size() > size_t(itemsPerPage)) {
            if (p + 1 == m_pages.size())
                m_pages.emplace_back();
            auto last = m_pages[p].back();
            m_pages[p].pop_back();
            m_pages[p + 1].insert(m_pages[p + 1].begin(), last);
        }
    }
}

// Page turns.

void TiloraView::startPageTurn(PageTurn direction)
{
    auto weak = weakSelf();
    // One-shot; the direction is fixed when the turn is armed.
    m_movePagesTimer = Timer::scheduled(pageTurnInterval, false, [weak, direction](Timer&) {
        if (auto self = weak.lock())
            self->movePagesTimer(direction);
    });
}

void TiloraView::movePagesTimer(PageTurn direction)
{
    m_movePagesTimer.reset();
    const QPointF offset = m_pagesScrollView->contentOffset();
    const double pageWidth = m_pagesScrollView->frame().width();
    if (pageWidth <= 0)
        return;
    auto item = m_draggingItem.lock();
    double shift = 0;
    if (direction == PageTurn::Right) {
        // The target is the page after the one shown: an offset of 320 on 320-wide pages gives 2.
        const int target = int(std::floor((offset.x() + pageWidth) / pageWidth));
        // An empty page is added only when turning past the last page while the count is within
        // maximumPagesForNewPage; otherwise a turn past the end does nothing.
        if (m_pages.size() < size_t(target) + 1 && m_pages.size() <= size_t(maximumPagesForNewPage)) {
            m_pages.emplace_back();
            m_pageControl->setNumberOfPages(int(m_pages.size()));
        }
        if (size_t(target) >= m_pages.size())
            return;
        m_pageControl->setCurrentPage(target);
        shift = pageWidth;
    } else {
        const int target = int(std::floor(offset.x() / pageWidth)) - 1;
        if (target < 0)
            return;
        m_pageControl->setCurrentPage(target);
        shift = -pageWidth;
    }
    // Animated scroll; the lifted item moves by the same width so it stays under the finger.
    m_pagesScrollView->setContentOffset(QPointF(offset.x() + shift, 0), true);
    // The dropped item may be gone already: then only the page turns.
    if (item)
        item->setFrame(item->frame().translated(shift, 0));
}

void TiloraView::pageChanged()
{
    m_pagesScrollView->setContentOffset(QPointF(m_pageControl->currentPage() * m_pagesScrollView->frame().width(), 0));
}

void TiloraView::scrollViewDidEndDecelerating(ScrollView& scrollView)
{
    const double pageWidth = scrollView.frame().width();
    if (pageWidth > 0)
        m_pageControl->setCurrentPage(int(std::floor((scrollView.contentOffset().x() - pageWidth / 2) / pageWidth)) + 1);
}

// Editing.

void TiloraView::beginEditing()
{
    if (m_editing)
        return;
    m_editing = true;
    // Editing adds an empty page at the end for items to be dragged onto, as long as the count is
    // within maximumPagesForNewPage.
    if (m_pages.size() <= size_t(maximumPagesForNewPage)) {
        m_pages.emplace_back();
        m_pageControl->setNumberOfPages(int(m_pages.size()));
        updateContentSize();
    }
    startJiggle();
    auto protector = sharedView();
    if (auto delegate = m_delegate.lock())
        delegate->launcherViewDidBeginEditing(*this);
}

void TiloraView::endEditing()
{
    auto protector = sharedView();
    m_editing = false;
    // A new generation makes every pending animation or timer callback of the old jiggle stop
    // instead of scheduling again.
    ++m_jiggleGeneration;
    if (m_jiggleTimer) {
        m_jiggleTimer->invalidate();
        m_jiggleTimer.reset();
    }
    m_pagesScrollView->setScrollEnabled(true);
    // Empty pages, including the one beginEditing added, are dropped before saving.
    std::erase_if(m_pages, [](const Page& page) { return page.empty(); });
    for (auto& page : m_pages) {
        for (auto& item : page)
            item->setTransform(QTransform());
    }
    m_pageControl->setNumberOfPages(int(m_pages.size()));
    updateContentSize();
    layoutItems();
    // Written even when the order is unchanged; a failure shows an alert, but editing still ends.
    savePages();
    if (auto delegate = m_delegate.lock())
        delegate->launcherViewDidEndEditing(*this);
}

void TiloraView::didDeleteItem(TiloraItem& item)
{
    auto protector = sharedView();
    // An item that is no longer on any page is ignored, but the grid is laid out again anyway.
    if (auto location = locationOf(item)) {
        auto& page = m_pages[size_t(location->page)];
        page.erase(page.begin() + location->sindex);
    }
    View::animateWithDuration(layoutDuration, [this] { layoutItems(); });
}

// The jiggle.

void TiloraView::startJiggle()
{
    // A new generation orphans earlier callbacks, so restarting never runs two jiggle loops.
    ++m_jiggleGeneration;
    animateItems();
}

void TiloraView::animateItems()
{
    if (!m_editing)
        return;
    auto dragged = m_draggingItem.lock();
    const QTransform left = QTransform().rotateRadians(-jiggleAngle);
    const QTransform right = QTransform().rotateRadians(jiggleAngle);
    // Items alternate by their running index across all pages, and animatesLeft swaps both
    // directions after each swing.
    const QTransform& odd = animatesLeft ? right : left;
    const QTransform& even = animatesLeft ? left : right;

    auto weak = weakSelf();
    const unsigned generation = m_jiggleGeneration;
    View::beginAnimations();
    bool rotated = false;
    int n = 0;
    for (auto& page : m_pages) {
        for (auto& item : page) {
            // Close boxes are shown on every pass, including on items added during editing.
            item->closeButton()->setHidden(false);
            if (item != dragged) {
                item->setTransform(n % 2 ? odd : even);
                rotated = true;
            }
            ++n;
        }
    }
    // The end of the animation drives the next swing. When nothing was rotated, because there are
    // no items or only the dragged one, a timer of the same duration keeps the loop alive.
    if (rotated) {
        View::setAnimationDuration(jiggleDuration);
        View::setAnimationDidStopCallback([weak, generation](const std::string&, bool, const Value&) {
            auto self = weak.lock();
            if (self && self->m_jiggleGeneration == generation)
                self->animateItems();
        });
        animatesLeft = !animatesLeft;
    } else {
        if (m_jiggleTimer)
            m_jiggleTimer->invalidate();
        m_jiggleTimer = Timer::singleShot(jiggleDuration, [weak, generation] {
            auto self = weak.lock();
            if (self && self->m_jiggleGeneration == generation)
                self->animateItems();
        });
    }
    View::commitAnimations();
}

// Timers.

void TiloraView::stopHoldTimer()
{
    if (m_itemHoldTimer) {
        m_itemHoldTimer->invalidate();
        m_itemHoldTimer.reset();
    }
}

void TiloraView::stopPageTurnTimer()
{
    if (m_movePagesTimer) {
        m_movePagesTimer->invalidate();
        m_movePagesTimer.reset();
    }
}

void TiloraView::stopTimers()
{
    stopHoldTimer();
    stopPageTurnTimer();
    if (m_jiggleTimer) {
        m_jiggleTimer->invalidate();
        m_jiggleTimer.reset();
    }
}

void TiloraView::didMoveToWindow()
{
    if (window()) {
        // Back on screen while editing: the jiggle goes on.
        if (m_editing)
            startJiggle();
        return;
    }
    // Off screen nothing may fire on the grid's behalf.
    stopTimers();
    // Also orphans the animation callback chain, which stopTimers cannot reach.
    ++m_jiggleGeneration;
}

// Saving.

bool TiloraView::savePages()
{
    // Saved as an array of pages, each an array of dictionaries holding only "appId".
    Value::Array pages;
    for (auto& page : m_pages) {
        Value::Array items;
        for (auto& item : page)
            items.push_back(Value(Value::Dictionary { { "appId", item->appId() } }));
        pages.push_back(std::move(items));
    }
    if (!PropertyList::writeFile(cstrHiddenPath(), Value(std::move(pages)))) {
        logLine("Shared property list not written");
        showSaveFailure();
        return false;
    }
    // The helper is told to reload only after a successful write; its reply is not used.
    helperClient()->messagingCenter()->sendMessageAndReceiveReplyName("refreshIconModel");
    return true;
}

void TiloraView::showSaveFailure()
{
    auto alert = std::make_shared<AlertView>(localizedString("Error"), localizedString("AppVaultNotSaved"), std::weak_ptr<AlertViewDelegate>(),
        localizedString("OK"));
    alert->show();
}
