#pragma once

// The content view of the thumbnail grid: it holds the tiles and tracks one touch at a time.
//
// Browse mode: a touch on a tile starts a one-second hold; a release before it is a tap
// (viewWasSelected), the hold itself is reported once (viewWasLongPressed) and the release
// after it reports nothing. Edit mode: the tile follows the finger; once the finger is more
// than a tile's side from the tile's slot the delegate is asked to exchange the tile with its
// neighbour, and the drag goes on from the new slot. A release that exchanged nothing is a tap.
//
// Order of reports for one touch: at most one of tap or hold; any number of exchanges, and a
// tap only if none succeeded; then contentTouchDidFinish, always last.
//
// A touch belongs to a tile when it began on the tile or on a subview of it that takes
// touches (a video tile's band); touches anywhere else are ignored.

#include "platform/ui/View.h"

#include <memory>

class ScrollViewContentDelegate;
class SelectableThumbView;
class Timer;

class ScrollViewContent : public View {
public:
    // How long a finger rests on a tile before the hold is reported.
    static constexpr double kHoldInterval = 1.0;

    explicit ScrollViewContent(const QRectF& frame);
    ~ScrollViewContent() override;

    std::shared_ptr<ScrollViewContentDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<ScrollViewContentDelegate>& delegate) { m_delegate = delegate; }

    // Between a touch's beginning and its end or cancellation.
    bool isTrackingTouch() const { return m_trackingTouch; }
    bool isHoldPending() const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    void didMoveToWindow() override;

private:
    static std::shared_ptr<SelectableThumbView> tileForTouch(const Touch& touch);
    void holdTimerFired(const Timer& timer);
    void stopHoldTimer();
    void dragTile(const std::shared_ptr<SelectableThumbView>& tile, const QPointF& location);
    void finishTouch();

    QPointF m_startPointOfMove;
    std::weak_ptr<SelectableThumbView> m_draggedView;
    std::weak_ptr<SelectableThumbView> m_selectedView;
    std::weak_ptr<Timer> m_buttonHoldTimer;
    std::weak_ptr<ScrollViewContentDelegate> m_delegate;
    bool m_trackingTouch { false };
};
