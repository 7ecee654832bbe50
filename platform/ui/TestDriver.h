#pragma once

// Drives the user interface in tests through the same input path as the window host: taps,
// drags and presses go to Application::sendPointer in screen points, typed text to the first
// responder. Time is the manual clock: the driver switches to it and advance() moves it,
// firing timers and running animations' callbacks, then runs the work posted to the main
// thread. Opened addresses are recorded instead of handed to the desktop.
//
// One driver per test; its destructor resets the application state and the clock.

#include "platform/ui/InterfaceOrientation.h"

#include <QImage>
#include <QPointF>
#include <memory>
#include <string>
#include <vector>

class View;
class AlertView;
class ActionSheet;
class ButtonPanel;

class TestDriver {
public:
    TestDriver();
    ~TestDriver();
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    // A view's point (its bounds coordinates) on the screen; the centre by default.
    static QPointF screenPoint(const View& view);
    static QPointF screenPoint(const View& view, const QPointF& local);

    // A quick tap: down and up at the same point, holding for `holdSeconds` of clock time.
    void tapAt(const QPointF& screenPoint, double holdSeconds = 0);
    void tap(const View& view, double holdSeconds = 0);
    // Finger 1 is a second finger, for pinches: it joins the touch of finger 0.
    void touchDown(const QPointF& screenPoint, int finger = 0);
    void touchMove(const QPointF& screenPoint, int finger = 0);
    void touchUp(const QPointF& screenPoint, int finger = 0);
    void touchCancel();
    // Down at `from`, `steps` moves spread over `seconds`, up at `to`.
    void drag(const QPointF& from, const QPointF& to, int steps = 8, double seconds = 0.2);

    // Turns the device (the key chord's path: the device-orientation notification) and, unless
    // told otherwise, moves the clock past the interface's turn so its last calls have run.
    enum class Wait { ForTurn, No };
    void turnDevice(DeviceOrientation orientation, Wait wait = Wait::ForTurn);

    void typeText(const std::string& text);
    void pressDelete();
    void pressReturn();

    // Moves the clock (timers fire, animations progress) and runs posted main-thread work.
    void advance(double seconds);
    // Runs posted main-thread work and the pending layout without moving the clock.
    void runPending();

    const std::vector<std::string>& openedURLs() const { return m_openedURLs; }

    // Alerts and action sheets on screen (the front one), and a tap on one of their buttons
    // by index or by title. The press answers false when there is no such button on screen.
    std::shared_ptr<AlertView> visibleAlert() const;
    std::shared_ptr<ActionSheet> visibleActionSheet() const;
    bool pressAlertButton(int index);
    bool pressAlertButton(const std::string& title);
    bool pressActionSheetButton(int index);
    bool pressActionSheetButton(const std::string& title);

    QImage snapshot(double scale = 1.0) const;
    bool saveSnapshot(const std::string& path, double scale = 1.0) const;

private:
    bool pressPanelButton(const std::shared_ptr<ButtonPanel>& panel, int index);

    std::vector<std::string> m_openedURLs;
    bool m_wasManual { false };
};
