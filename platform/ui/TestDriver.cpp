/*
 * Drives the UI for tests by routing touches, text and deletes through `Application` and following
 * each with `runPending()`, which processes run-loop events and then lays out every window. The
 * constructor switches to the manual clock unless it is already in use, resets animations, panels,
 * the application and the keyboard, and installs a handler that records opened addresses. The
 * destructor drains posted events, resets the same state and returns to the real clock only if the
 * constructor left it. `advance()` runs pending work both before and after moving the clock. Alert
 * and action-sheet presses find the button's view and tap its centre.
 */
#include "platform/ui/TestDriver.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/InterfaceRotation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

TestDriver::TestDriver()
{
    m_wasManual = Clock::isManual();
    if (!m_wasManual)
        Clock::useManualClock();
    ViewAnimation::reset();
    ButtonPanel::dismissAllWithoutReports();
    Application::shared().reset();
    Keyboard::hide();
    // The handler captures `this` and answers true for every address, so each one is kept in
    // order, duplicates included.
    Application::shared().setOpenURLHandler([this](const std::string& url) {
        m_openedURLs.push_back(url);
        return true;
    });
}

TestDriver::~TestDriver()
{
    // Events are processed first so work posted during the test runs before panels and the
    // application are reset beneath it.
    RunLoop::processEvents();
    ButtonPanel::dismissAllWithoutReports();
    Application::shared().reset();
    Keyboard::hide();
    ViewAnimation::reset();
    if (!m_wasManual)
        Clock::useRealClock();
}

QPointF TestDriver::screenPoint(const View& view) { return screenPoint(view, view.bounds().center()); }

QPointF TestDriver::screenPoint(const View& view, const QPointF& local)
{
    // The view's point in window coordinates is offset by the window frame's top left. For
    // example, (10, 10) in a window whose frame starts at (0, 20) gives (10, 30). A view with no
    // window answers window coordinates unchanged.
    QPointF inWindow = view.convertPointToView(local, nullptr);
    if (auto window = view.window())
        return inWindow + window->frame().topLeft();
    return inWindow;
}

void TestDriver::tapAt(const QPointF& point, double holdSeconds)
{
    touchDown(point);
    // A zero or negative hold sends down and up at the same clock instant.
    if (holdSeconds > 0)
        advance(holdSeconds);
    touchUp(point);
}

void TestDriver::tap(const View& view, double holdSeconds) { tapAt(screenPoint(view), holdSeconds); }

void TestDriver::turnDevice(DeviceOrientation orientation, Wait wait)
{
    Device::setOrientation(orientation);
    // Running pending work lets the orientation change's posted work start the rotation before
    // `isRotating()` is checked.
    runPending();
    // A turn started by this one's end (the device moved on meanwhile) gets its time too.
    constexpr int turnsAtMost = 4;
    // Each pass moves the clock by two quarter turns, so a half turn fits in one pass. The loop
    // ends once nothing rotates or after four passes, and never runs for `Wait::No`.
    for (int i = 0; wait == Wait::ForTurn && i < turnsAtMost && InterfaceRotation::isRotating(); ++i)
        advance(2 * InterfaceRotation::quarterTurnDuration);
}

void TestDriver::touchDown(const QPointF& point, int finger)
{
    // Settling earlier work and layout first means the touch is hit-tested against up-to-date
    // frames.
    runPending();
    Application::shared().sendPointer(TouchPhase::Began, point, finger);
    runPending();
}

void TestDriver::touchMove(const QPointF& point, int finger)
{
    Application::shared().sendPointer(TouchPhase::Moved, point, finger);
    runPending();
}

void TestDriver::touchUp(const QPointF& point, int finger)
{
    Application::shared().sendPointer(TouchPhase::Ended, point, finger);
    runPending();
}

void TestDriver::touchCancel()
{
    Application::shared().sendPointer(TouchPhase::Cancelled, {});
    runPending();
}

void TestDriver::drag(const QPointF& from, const QPointF& to, int steps, double seconds)
{
    // Steps below 1 become 1, which avoids dividing by zero. For example, (0,0) to (80,0) with 8
    // steps over 0.2 s advances 0.025 s and 10 points per move, and the last move lands exactly on
    // `to`.
    steps = std::max(1, steps);
    touchDown(from);
    for (int i = 1; i <= steps; ++i) {
        advance(seconds / steps);
        touchMove(from + (to - from) * (double(i) / steps));
    }
    touchUp(to);
}

void TestDriver::typeText(const std::string& text)
{
    Application::shared().sendText(text);
    runPending();
}

void TestDriver::pressDelete()
{
    Application::shared().sendDeleteBackward();
    runPending();
}

// Return travels as the text "\n"; `TextField::insertText` treats exactly that string as the
// return key.
void TestDriver::pressReturn() { typeText("\n"); }

void TestDriver::advance(double seconds)
{
    // Work already posted runs at the old time. After the move, whatever the fired timers posted
    // runs too.
    runPending();
    Clock::advance(seconds);
    runPending();
}

void TestDriver::runPending()
{
    RunLoop::processEvents();
    for (auto& window : Application::shared().windows())
        window->layoutIfNeeded();
}

QImage TestDriver::snapshot(double scale) const { return Renderer::snapshotScreen(scale); }

bool TestDriver::saveSnapshot(const std::string& path, double scale) const { return Renderer::writePNG(snapshot(scale), path); }

std::shared_ptr<AlertView> TestDriver::visibleAlert() const { return AlertView::visibleAlert(); }

std::shared_ptr<ActionSheet> TestDriver::visibleActionSheet() const { return ActionSheet::visibleActionSheet(); }

bool TestDriver::pressPanelButton(const std::shared_ptr<ButtonPanel>& panel, int index)
{
    // A null panel or a missing button answers false and sends no touch.
    if (!panel)
        return false;
    auto button = panel->buttonViewAtIndex(index);
    if (!button)
        return false;
    tap(*button);
    return true;
}

bool TestDriver::pressAlertButton(int index) { return pressPanelButton(visibleAlert(), index); }

bool TestDriver::pressAlertButton(const std::string& title)
{
    auto alert = visibleAlert();
    // False at once when no alert is on screen.
    return alert && pressPanelButton(alert, alert->indexOfButtonWithTitle(title));
}

bool TestDriver::pressActionSheetButton(int index) { return pressPanelButton(visibleActionSheet(), index); }

bool TestDriver::pressActionSheetButton(const std::string& title)
{
    auto sheet = visibleActionSheet();
    return sheet && pressPanelButton(sheet, sheet->indexOfButtonWithTitle(title));
}
