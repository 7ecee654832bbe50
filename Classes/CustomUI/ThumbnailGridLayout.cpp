#include "Classes/CustomUI/ThumbnailGridLayout.h"

#include <algorithm>

ThumbnailGridLayout ThumbnailGridLayout::compute(int itemsInRow, int count, const QSizeF& visibleSize)
{
    ThumbnailGridLayout layout;
    layout.m_contentSize = visibleSize;
    if (itemsInRow < 1)
        return layout;

    const double width = visibleSize.width();
    const int side = std::max(0, int((width - (itemsInRow - 1) * kSpacing - 2 * kSpacing) / itemsInRow));
    layout.m_tileSide = side;
    if (count <= 0)
        return layout;

    int x = kSpacing;
    int y = kSpacing;
    layout.m_tileFrames.reserve(count);
    for (int i = 0; i < count; ++i) {
        layout.m_tileFrames.emplace_back(x, y, side, side);
        x += side + kSpacing;
        // Counting the tiles placed in this row rather than comparing x with the row width
        // keeps rows of n tiles even for a degenerate side of 0.
        if ((i + 1) % itemsInRow == 0 && i != count - 1) {
            x = kSpacing;
            y += side + kSpacing;
        }
    }
    if (visibleSize.height() < y + side)
        layout.m_contentSize = QSizeF(width, y + side + kSpacing);
    return layout;
}
