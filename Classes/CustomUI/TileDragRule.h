#pragma once

// The two rules of dragging a tile in the thumbnail grid's edit mode: how far the finger must
// go from the tile's slot before it asks for an exchange, and which tile it is exchanged
// with. Left and right run through the item order, so they cross row ends: the first tile of
// a row moved left trades places with the last tile of the row above.

#include <QPointF>

#include <optional>

enum MoveDirection {
    MoveDirectionUp = 0,
    MoveDirectionDown = 1,
    MoveDirectionLeft = 2,
    MoveDirectionRight = 3,
};

class TileDragRule {
public:
    // The direction asked for when the finger at `location` has gone more than `distance`
    // from `slotCentre` (strictly); right, left, up, down are tested in that order. None while
    // the finger stays within the distance in every direction.
    static std::optional<MoveDirection> directionForDrag(const QPointF& location, const QPointF& slotCentre, int distance);

    // The position the tile at `from` is exchanged with, or none when that would leave the
    // grid of `count` tiles laid out `itemsInRow` to a row.
    static std::optional<int> exchangeTarget(int from, MoveDirection direction, int itemsInRow, int count);
};
