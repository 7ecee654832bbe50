#pragma once

// The App Vault's icon grid: pages of at most 16 launcher items in 4 columns and 4 rows, side
// by side in a horizontally paging scroll view, with page dots over its bottom.
//
// Browsing: a tap on an icon asks the delegate to launch it; holding an icon for one second
// enters editing mode with that icon lifted. Editing: the icons jiggle and show their close
// boxes; a touch on an icon lifts it at once, the lifted icon follows the finger, takes the
// slot under it (pushing a full page's last icon onto the next page) and, held within 20
// points of either edge for 0.7 s, turns the page. Done (endEditing) drops empty pages, writes
// the hidden-vault list and asks the helper to refresh the home screen's icons.
//
// Order of reports: launcherViewDidBeginEditing once editing has begun; the pages are saved
// before launcherViewDidEndEditing. Removals confirmed on a close box are saved only then.
//
// Every timer (hold, page turn, jiggle) runs on the run-loop clock and holds the grid weakly;
// all of them stop when the grid leaves the window. A failed write of the list is logged and
// shown to the user.

#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraItemDelegate.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Timer;
class TiloraItem;
class TiloraPageControl;
class TiloraScrollView;
class TiloraViewDelegate;

// Where the dragged item is: its page and its slot on that page.
struct NItemLocation {
    int page { 0 };
    int sindex { 0 };
    bool operator==(const NItemLocation&) const = default;
};

class TiloraView : public View, public ScrollViewDelegate, public TiloraItemDelegate {
public:
    using Page = std::vector<std::shared_ptr<TiloraItem>>;
    using Pages = std::vector<Page>;

    static constexpr int itemsPerPage = 16;
    // Editing adds an empty page at the end only while there are no more than this many.
    static constexpr int maximumPagesForNewPage = 6;
    static constexpr double topMargin = 10;
    static constexpr double pageDotsHeight = 30;
    static constexpr double holdInterval = 1.0;
    static constexpr double pageTurnInterval = 0.7;
    // How close to an edge a dragged item must be held to turn the page.
    static constexpr double pageTurnEdge = 20;
    static constexpr double layoutDuration = 0.3;
    static constexpr double jiggleAngle = 0.04;
    static constexpr double jiggleDuration = 0.005;

    // initWithFrame: use this; the grid is the delegate of its own scroll view.
    static std::shared_ptr<TiloraView> create(const QRectF& frame);
    explicit TiloraView(const QRectF& frame);
    ~TiloraView() override;

    std::shared_ptr<TiloraViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TiloraViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // The grid's own pages: the App Vault screen changes them in place and lays them out.
    Pages& pages() { return m_pages; }
    void setPages(Pages pages);

    const std::shared_ptr<TiloraScrollView>& pagesScrollView() const { return m_pagesScrollView; }
    const std::shared_ptr<TiloraPageControl>& pageControl() const { return m_pageControl; }
    bool isEditing() const { return m_editing; }
    bool isDragging() const { return m_dragging; }
    std::shared_ptr<TiloraItem> draggingItem() const { return m_draggingItem.lock(); }
    bool isHoldPending() const;
    bool isPageTurnPending() const;
    // Where a slot of a page lies in the scroll view's content.
    QRectF slotFrame(int page, int slot) const;

    void layoutItems();
    // After a turn: the scroll view fills the grid, the dots take its bottom 30 points and are
    // drawn again, the items are laid out and the dots' current page is scrolled to.
    void layoutLauncher();
    void beginEditing();
    void endEditing();
    // Writes the hidden-vault list and tells the helper; false when the list was not written.
    bool savePages();
    NItemLocation itemLocation() const;
    void organizePages();

    // TiloraItemDelegate.
    void didDeleteItem(TiloraItem& item) override;

    // ScrollViewDelegate.
    void scrollViewDidEndDecelerating(ScrollView& scrollView) override;

    void touchesMoved(const TouchSet& touches, const Event& event) override;

protected:
    void didMoveToWindow() override;

private:
    enum class PageTurn { Left, Right };

    void setUp();
    std::weak_ptr<TiloraView> weakSelf();
    void addItemTargets(TiloraItem& item);
    void itemTouchedDown(TiloraItem& item);
    void itemTouchedUpInside(TiloraItem& item);
    void itemTouchedUpOutside(TiloraItem& item);
    void itemTouchCancelled(TiloraItem& item);
    void itemHoldTimer(const std::weak_ptr<TiloraItem>& item);
    void movePagesTimer(PageTurn direction);
    void startPageTurn(PageTurn direction);
    void liftItem(TiloraItem& item);
    void dropItem();
    void stopTimers();
    void stopHoldTimer();
    void stopPageTurnTimer();
    void animateItems();
    void startJiggle();
    void pageChanged();
    void dragItemTo(const QPointF& location);
    std::optional<NItemLocation> locationOf(const TiloraItem& item) const;
    int shownPage() const;
    void updateContentSize();
    void showSaveFailure();

    std::weak_ptr<TiloraViewDelegate> m_delegate;
    std::shared_ptr<TiloraScrollView> m_pagesScrollView;
    std::shared_ptr<TiloraPageControl> m_pageControl;
    Pages m_pages;
    std::shared_ptr<Timer> m_itemHoldTimer;
    std::shared_ptr<Timer> m_movePagesTimer;
    std::shared_ptr<Timer> m_jiggleTimer;
    bool m_itemsAdded { false };
    bool m_editing { false };
    bool m_dragging { false };
    std::weak_ptr<TiloraItem> m_draggingItem;
    int m_columnCount { 4 };
    int m_rowCount { 4 };
    double m_itemWidth { 80 };
    double m_itemHeight { 90 };
    // Each editing session runs one jiggle chain; a callback of an older chain stops there.
    unsigned m_jiggleGeneration { 0 };
};
