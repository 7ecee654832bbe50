#pragma once

// Where the tiles of a thumbnail grid go: square tiles of one side, n to a row, 5 points
// apart and 5 points from the left and top edges, row after row. The grid control lays its
// tiles out from this and takes the tile side as the drag distance that asks for an exchange.
//
// A row length below one tile lays nothing out: the browser answers 0 for a grid it does not
// know, and that must never be divided by.

#include <QRectF>
#include <QSizeF>

#include <vector>

class ThumbnailGridLayout {
public:
    static constexpr int kSpacing = 5;

    // `width` and `visibleSize` are the scroll view's bounds; the content is at least that
    // size and grows downwards to hold every row.
    static ThumbnailGridLayout compute(int itemsInRow, int count, const QSizeF& visibleSize);

    int tileSide() const { return m_tileSide; }
    const std::vector<QRectF>& tileFrames() const { return m_tileFrames; }
    QSizeF contentSize() const { return m_contentSize; }

private:
    int m_tileSide { 0 };
    std::vector<QRectF> m_tileFrames;
    QSizeF m_contentSize;
};
