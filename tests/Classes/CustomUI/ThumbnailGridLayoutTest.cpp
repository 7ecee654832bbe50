/*
 * Table tests for the pure grid geometry and the drag rules behind the thumbnail grid.
 * ThumbnailGridLayout::compute turns a row length, an item count and the visible size into tile
 * frames, a tile side and a content size. TileDragRule::directionForDrag picks a direction once
 * the finger passes the tile side from the slot centre, and exchangeTarget maps a tile index and a
 * direction to the index it would swap with, or to none when that index would fall outside the
 * grid. Each case prints its row name, so a failure shows which row broke.
 */
#include "Classes/CustomUI/ThumbnailGridLayout.h"
#include "Classes/CustomUI/TileDragRule.h"

#include <gtest/gtest.h>

namespace {

// One row of the layout table: the inputs, then the expected side, row count and frame of the last
// tile.
struct GridCase {
    const char* name;
    int itemsInRow;
    int count;
    int expectedSide;
    int expectedRows;
    QRectF expectedLast;
};

// Test names and failure messages show the row name.
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class ThumbnailGridLayoutCases : public ::testing::TestWithParam<GridCase> { };

// A 320-point wide grid, as on the phone: 73-point tiles four to a row, 100-point tiles three
// to a row.
const QSizeF kVisible(320, 416);

// Every tile sits at 5 + column * (side + 5) across and 5 + row * (side + 5) down. Rows are
// counted by changes in y.
TEST_P(ThumbnailGridLayoutCases, placesRowsOfTilesFiveApart)
{
    const GridCase& c = GetParam();
    auto layout = ThumbnailGridLayout::compute(c.itemsInRow, c.count, kVisible);
    EXPECT_EQ(layout.tileSide(), c.expectedSide);
    ASSERT_EQ(int(layout.tileFrames().size()), c.count);
    int rows = 0;
    double lastY = -1;
    for (int i = 0; i < c.count; ++i) {
        const QRectF& frame = layout.tileFrames()[i];
        EXPECT_EQ(frame.x(), 5 + (i % c.itemsInRow) * (c.expectedSide + 5)) << "tile " << i;
        EXPECT_EQ(frame.y(), 5 + (i / c.itemsInRow) * (c.expectedSide + 5)) << "tile " << i;
        EXPECT_EQ(frame.size(), QSizeF(c.expectedSide, c.expectedSide));
        if (frame.y() != lastY) {
            ++rows;
            lastY = frame.y();
        }
    }
    EXPECT_EQ(rows, c.expectedRows);
    if (c.count > 0) {
        EXPECT_EQ(layout.tileFrames().back(), c.expectedLast);
    }
    // Every case fits the visible height, so the content takes the visible size.
    EXPECT_EQ(layout.contentSize(), kVisible);
}

// The expected sides fit (320 - 5 * (n + 1)) / n rounded down: 295 / 4 gives 73, and 300 / 3 gives
// 100.
INSTANTIATE_TEST_SUITE_P(Counts, ThumbnailGridLayoutCases,
    ::testing::Values(
        GridCase { "empty_small", 4, 0, 73, 0, {} },
        GridCase { "one_small", 4, 1, 73, 1, QRectF(5, 5, 73, 73) },
        GridCase { "full_row_small", 4, 4, 73, 1, QRectF(239, 5, 73, 73) },
        GridCase { "second_row_small", 4, 5, 73, 2, QRectF(5, 83, 73, 73) },
        GridCase { "thirteen_small", 4, 13, 73, 4, QRectF(5, 239, 73, 73) },
        GridCase { "full_row_large", 3, 3, 100, 1, QRectF(215, 5, 100, 100) },
        GridCase { "second_row_large", 3, 4, 100, 2, QRectF(5, 110, 100, 100) }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThumbnailGridLayout, contentGrowsBelowTheVisibleAreaToHoldTheLastRow)
{
    // Thirteen tiles end at y 239 + 73 = 312; a visible height of 300 is short of that.
    auto layout = ThumbnailGridLayout::compute(4, 13, QSizeF(320, 300));
    // 312 plus a 5-point bottom margin gives 317.
    EXPECT_EQ(layout.contentSize(), QSizeF(320, 317));
    // Exactly tall enough keeps the visible size.
    EXPECT_EQ(ThumbnailGridLayout::compute(4, 13, QSizeF(320, 312)).contentSize(), QSizeF(320, 312));
}

TEST(ThumbnailGridLayout, aRowLengthBelowOneLaysOutNothing)
{
    // Zero and negative row lengths both give no frames, a side of 0, and the visible size as the
    // content size.
    for (int itemsInRow : { 0, -3 }) {
        auto layout = ThumbnailGridLayout::compute(itemsInRow, 5, kVisible);
        EXPECT_TRUE(layout.tileFrames().empty());
        EXPECT_EQ(layout.tileSide(), 0);
        EXPECT_EQ(layout.contentSize(), kVisible);
    }
}

TEST(ThumbnailGridLayout, tooNarrowAGridKeepsRowsOfNTilesWithoutNegativeSides)
{
    // 20 points cannot hold four tiles and their margins, so the side is clamped to 0. Tile 4
    // still starts row 1, at y 5 + 1 * (0 + 5) = 10.
    auto layout = ThumbnailGridLayout::compute(4, 6, QSizeF(20, 100));
    EXPECT_EQ(layout.tileSide(), 0);
    ASSERT_EQ(layout.tileFrames().size(), 6u);
    EXPECT_EQ(layout.tileFrames()[4].topLeft(), QPointF(5, 10));
}

struct DragCase {
    const char* name;
    QPointF location;
    std::optional<MoveDirection> expected;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class TileDragDirectionCases : public ::testing::TestWithParam<DragCase> { };

// A distance of exactly 73 from the slot centre does not count. Only a distance greater than 73
// picks a direction.
TEST_P(TileDragDirectionCases, needsMoreThanTheTileSideFromTheSlot)
{
    // Slot centre (100, 100), tile side 73.
    const DragCase& c = GetParam();
    EXPECT_EQ(TileDragRule::directionForDrag(c.location, QPointF(100, 100), 73), c.expected);
}

// When both axes pass the side, the horizontal direction wins, as at (200, 200) and at (0, 0).
INSTANTIATE_TEST_SUITE_P(Directions, TileDragDirectionCases,
    ::testing::Values(
        DragCase { "inside", QPointF(150, 60), std::nullopt },
        DragCase { "exactly_the_side_right", QPointF(173, 100), std::nullopt },
        DragCase { "just_past_right", QPointF(173.5, 100), MoveDirectionRight },
        DragCase { "exactly_the_side_left", QPointF(27, 100), std::nullopt },
        DragCase { "just_past_left", QPointF(26.5, 100), MoveDirectionLeft },
        DragCase { "up", QPointF(100, 26), MoveDirectionUp },
        DragCase { "down", QPointF(100, 174), MoveDirectionDown },
        DragCase { "right_wins_over_down", QPointF(200, 200), MoveDirectionRight },
        DragCase { "left_wins_over_up", QPointF(0, 0), MoveDirectionLeft }),
    [](const auto& info) { return std::string(info.param.name); });

struct ExchangeCase {
    const char* name;
    int from;
    MoveDirection direction;
    std::optional<int> expected;
};

void PrintTo(const ExchangeCase& c, std::ostream* os) { *os << c.name; }

class TileExchangeCases : public ::testing::TestWithParam<ExchangeCase> { };

// Left and right step by one index and wrap across row ends. Up and down step by the row length.
// Any target below 0 or at or past 13 gives none.
TEST_P(TileExchangeCases, staysInsideTheGridAndCrossesRowEnds)
{
    // Thirteen tiles, four to a row: rows 0-3, 4-7, 8-11 and 12.
    const ExchangeCase& c = GetParam();
    EXPECT_EQ(TileDragRule::exchangeTarget(c.from, c.direction, 4, 13), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Exchanges, TileExchangeCases,
    ::testing::Values(
        ExchangeCase { "right_within_row", 1, MoveDirectionRight, 2 },
        ExchangeCase { "right_from_row_end_to_next_row", 3, MoveDirectionRight, 4 },
        ExchangeCase { "left_from_row_start_to_row_above", 4, MoveDirectionLeft, 3 },
        ExchangeCase { "left_from_first_tile", 0, MoveDirectionLeft, std::nullopt },
        ExchangeCase { "right_from_last_tile", 12, MoveDirectionRight, std::nullopt },
        ExchangeCase { "up_from_top_row", 2, MoveDirectionUp, std::nullopt },
        ExchangeCase { "up_a_row", 6, MoveDirectionUp, 2 },
        ExchangeCase { "down_a_row", 8, MoveDirectionDown, 12 },
        ExchangeCase { "down_past_the_last_tile", 9, MoveDirectionDown, std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

// With a row length of 0, up and down would land back on index 2, so both give none.
TEST(TileDragRule, aRowLengthOfZeroNeverExchangesATileWithItself)
{
    EXPECT_EQ(TileDragRule::exchangeTarget(2, MoveDirectionUp, 0, 5), std::nullopt);
    EXPECT_EQ(TileDragRule::exchangeTarget(2, MoveDirectionDown, 0, 5), std::nullopt);
}

} // namespace
