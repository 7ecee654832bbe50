#pragma once

// Gestures a finger makes on a tile of a scrolling grid, sent as the window sends them: one
// pointer event per step, with the manual clock moved between the steps. Each knows whether it
// should scroll the grid or open the tile; the fingers move up, so a scroll moves the content
// offset down from the top.

#include "platform/ui/ScrollView.h"
#include "platform/ui/TestDriver.h"

#include <QPointF>
#include <vector>

struct TileGesture {
    const char* name;
    double holdBeforeMoving;
    QPointF stepBy;
    int steps;
    double stepSeconds;
    double restBeforeLifting;
    bool scrolls;
    bool opens;
};

inline const std::vector<TileGesture>& tileGestures()
{
    static const std::vector<TileGesture> gestures {
        { "flick of 10 points every 20 ms", 0, QPointF(0, -10), 8, 0.020, 0, true, false },
        { "flick of 25 points every 25 ms", 0, QPointF(0, -25), 5, 0.025, 0, true, false },
        { "flick of 42 points every 30 ms", 0, QPointF(0, -42), 4, 0.030, 0, true, false },
        { "slow drag of 4 points every 40 ms", 0, QPointF(0, -4), 30, 0.040, 0.3, true, false },
        { "quick tap", 0, QPointF(), 0, 0, 0, false, true },
        { "press held past the delay", 2 * ScrollView::contentTouchDelay, QPointF(), 0, 0, 0, false, true },
    };
    return gestures;
}

inline void performTileGesture(TestDriver& driver, const TileGesture& gesture, const QPointF& start)
{
    driver.touchDown(start);
    if (gesture.holdBeforeMoving > 0)
        driver.advance(gesture.holdBeforeMoving);
    QPointF at = start;
    for (int step = 0; step < gesture.steps; ++step) {
        driver.advance(gesture.stepSeconds);
        at += gesture.stepBy;
        driver.touchMove(at);
    }
    if (gesture.restBeforeLifting > 0)
        driver.advance(gesture.restBeforeLifting);
    driver.touchUp(at);
}
