#pragma once

// What the photo page view reports: page changes (the one required message), dragging,
// deceleration, zooming, touches and taps, holding and rotation. Every other message is
// optional; the defaults do nothing (and allow zooming).

class JXScrollView;
class Touch;

class JXScrollViewDelegate {
public:
    virtual ~JXScrollViewDelegate() = default;
    virtual void scrollViewDidMoveToPageAtIndex(JXScrollView& scrollView, int didMoveToPageAtIndex) = 0;

    virtual void scrollViewWillRotate(JXScrollView&, int /*toOrientation*/) { }
    virtual void scrollViewDidRotate(JXScrollView&) { }
    virtual void scrollViewWillBeginDragging(JXScrollView&) { }
    virtual void scrollViewDidEndDragging(JXScrollView&, bool /*willDecelerate*/) { }
    virtual void scrollViewWillBeginDecelerating(JXScrollView&) { }
    virtual void scrollViewDidEndDecelerating(JXScrollView&) { }
    virtual bool scrollViewShouldZoom(JXScrollView&) { return true; }
    virtual void scrollViewDidBeginZooming(JXScrollView&) { }
    virtual void scrollViewDidEndZooming(JXScrollView&) { }
    virtual void scrollViewTouchedDown(JXScrollView&, Touch& /*touchedDown*/) { }
    virtual void scrollViewTouchedUpInside(JXScrollView&, Touch& /*touchedUpInside*/) { }
    virtual void scrollViewTapped(JXScrollView&, Touch& /*tapped*/) { }
    virtual void scrollViewDidBeginHolding(JXScrollView&) { }
    virtual void scrollViewDidEndHolding(JXScrollView&) { }
    virtual bool scrollViewShouldAutorotateToInterfaceOrientation(JXScrollView&, int /*orientation*/) { return true; }
};
