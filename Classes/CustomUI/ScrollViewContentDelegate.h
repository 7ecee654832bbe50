#pragma once

// What the thumbnail grid's content view asks of the grid while it tracks a touch.

#include <QPointF>
#include <memory>

class SelectableThumbView;

class ScrollViewContentDelegate {
public:
    virtual ~ScrollViewContentDelegate() = default;

    virtual void viewWasSelected(const std::shared_ptr<SelectableThumbView>& view) = 0;
    virtual void viewWasLongPressed(const std::shared_ptr<SelectableThumbView>& view) = 0;
    // Whether dragging exchanges tiles (in edit mode).
    virtual bool canMove() = 0;
    // Exchanges the tile with its neighbour in `direction` (a MoveDirection); YES when done.
    virtual bool moveView(const std::shared_ptr<SelectableThumbView>& view, int direction, const QPointF& startPoint) = 0;
    // How far, in points, the finger must go from the tile's slot to ask for an exchange.
    virtual int distanceToExchange() = 0;
    // The touch being tracked has ended or was cancelled: the tiles may be rebuilt again.
    virtual void contentTouchDidFinish() { }
};
