#pragma once

// The desktop window that shows the phone's screen: it draws every visible Window (and the
// status bar) with the renderer, scaled by the desktop scale factor, and turns the mouse into
// touches and the keyboard into text for the first responder. It runs on whatever Qt platform
// the process has: a real window on xcb, or the VNC or offscreen platform without a display.
//
// For looking at the running program without a display: QUELVARIN_SNAPSHOT names a PNG file
// that is written QUELVARIN_SNAPSHOT_DELAY seconds (default 2) after start; with
// QUELVARIN_SNAPSHOT_QUIT=1 the program quits after writing it.
//
// The paste chord (Ctrl+V) types the clipboard's text into the first responder.
//
// The device turns with a key chord: Ctrl+Left a quarter anticlockwise, Ctrl+Right a quarter
// clockwise, Ctrl+Up back to portrait. The window takes the screen's size when the interface
// turns (480 x 320 points in the landscapes).
//
// The status bar's clock is redrawn when the minute turns, on a timer of the run loop's clock,
// even while nothing else on the screen changes.

#include "platform/core/NotificationCenter.h"

#include <QRasterWindow>
#include <memory>

class Timer;

class WindowHost : public QRasterWindow {
public:
    explicit WindowHost(double scale = 0);
    ~WindowHost() override;

    double scale() const { return m_scale; }
    // The scale from QUELVARIN_SCALE, else 1 (Qt already maps points to a high-density screen's pixels).
    static double defaultScale();
    void scheduleSnapshotFromEnvironment();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void requestRepaint();
    void fitScreen();
    void scheduleClockRedraw();

    double m_scale { 1.0 };
    bool m_pointerDown { false };
    std::shared_ptr<Timer> m_frameTimer;
    std::shared_ptr<Timer> m_snapshotTimer;
    std::shared_ptr<Timer> m_clockTimer;
    NotificationObserver m_orientationObserver;
};
