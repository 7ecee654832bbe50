#pragma once

// The phone's screen: 320 x 480 points in portrait, 480 x 320 when the interface is turned to
// a landscape orientation, the status bar's 20 points along the top edge of the interface.
// It is also where views ask for the screen to be drawn again: the window host installs a
// callback that schedules a repaint, and views that move by themselves (running animations,
// spinning activity indicators) hold a continuous-redraw request while they move.

#include <QRectF>
#include <functional>

class Screen {
public:
    // The portrait size; bounds() is the size in the current interface orientation.
    static constexpr double width = 320;
    static constexpr double height = 480;
    static constexpr double statusBarHeight = 20;

    static QRectF bounds();
    // The screen less the status bar when it is shown.
    static QRectF applicationFrame();
    // Device pixels per point of the window host (1 unless the desktop scales it up).
    static double scale();
    static void setScale(double scale);

    // Something visible changed: the host repaints on its next turn (coalesced).
    static void setNeedsDisplay();
    static void setDisplayCallback(std::function<void()> callback);

    // While at least one request is held the host keeps repainting every frame.
    static void beginContinuousRedraw();
    static void endContinuousRedraw();
    static bool needsContinuousRedraw();
};
