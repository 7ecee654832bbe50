/*
 * Two pure functions for dragging in edit mode: directionForDrag() turns a finger position into a
 * direction, and exchangeTarget() turns that direction into the index to swap with.
 */
#include "Classes/CustomUI/TileDragRule.h"

std::optional<MoveDirection> TileDragRule::directionForDrag(const QPointF& location, const QPointF& slotCentre, int distance)
{
    // Example: with centre (100, 100) and distance 60, x 170 gives right. So does (170, 30),
    // because right is tested before up.
    if (location.x() > slotCentre.x() + distance)
        return MoveDirectionRight;
    if (location.x() + distance < slotCentre.x())
        return MoveDirectionLeft;
    if (location.y() + distance < slotCentre.y())
        return MoveDirectionUp;
    if (location.y() > slotCentre.y() + distance)
        return MoveDirectionDown;
    return std::nullopt;
}

std::optional<int> TileDragRule::exchangeTarget(int from, MoveDirection direction, int itemsInRow, int count)
{
    int target = from;
    // Example with 4 to a row and 10 tiles: from 4, left gives 3, the end of the row above; from
    // 8, down gives 12, which is past the end, so none.
    switch (direction) {
    case MoveDirectionUp:
        target = from - itemsInRow;
        break;
    case MoveDirectionDown:
        target = from + itemsInRow;
        break;
    case MoveDirectionLeft:
        target = from - 1;
        break;
    case MoveDirectionRight:
        target = from + 1;
        break;
    }
    // A tile never trades places with itself (a row length of 0 would ask for that).
    if (target < 0 || target >= count || target == from)
        return std::nullopt;
    return target;
}
