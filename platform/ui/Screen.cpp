/*
 * Keeps the screen's process-wide state (scale, repaint callback and continuous-redraw count) in
 * one function-local static. Bounds and the application frame are derived from the status bar's
 * orientation and visibility.
 */
#include "platform/ui/Screen.h"

#include "platform/ui/Application.h"
#include "platform/ui/ViewAnimation.h"

namespace {
struct ScreenState {
    double scale { 1.0 };
    std::function<void()> displayCallback;
    int continuousRedraw { 0 };
};

ScreenState& state()
{
    static ScreenState screen;
    return screen;
}
}

QRectF Screen::bounds()
{
    // Landscape swaps the portrait sides, giving 480 x 320.
    if (isLandscape(Application::shared().statusBarOrientation()))
        return { 0, 0, height, width };
    return { 0, 0, width, height };
}

QRectF Screen::applicationFrame()
{
    QRectF screen = bounds();
    // With the bar shown in portrait the frame starts at y 20 and is 320 x 460.
    double top = Application::shared().isStatusBarHidden() ? 0 : statusBarHeight;
    return { 0, top, screen.width(), screen.height() - top };
}

double Screen::scale() { return state().scale; }
// Zero or negative scales fall back to 1.
void Screen::setScale(double scale) { state().scale = scale > 0 ? scale : 1.0; }

void Screen::setNeedsDisplay()
{
    // Without an installed callback, a request does nothing.
    if (state().displayCallback)
        state().displayCallback();
}

void Screen::setDisplayCallback(std::function<void()> callback) { state().displayCallback = std::move(callback); }

void Screen::beginContinuousRedraw()
{
    ++state().continuousRedraw;
    setNeedsDisplay();
}

void Screen::endContinuousRedraw()
{
    // Never goes below zero, so an unmatched end is ignored.
    if (state().continuousRedraw > 0)
        --state().continuousRedraw;
}

// Running view animations count as a request too.
bool Screen::needsContinuousRedraw() { return state().continuousRedraw > 0 || ViewAnimation::hasActiveAnimations(); }
