#pragma once

// Window is the root of a view tree on the screen. Windows start hidden; makeKeyAndVisible()
// shows one and makes it the key window (the one whose first responder gets the keys).
// Several windows can be shown at once (alerts and sheets use their own, at the alert level);
// Application draws them by level and gives a touch to the topmost that takes it.
//
// Touch delivery: a finger going down is hit-tested and the touched view keeps the touch until
// it ends. The gesture recognizers of the touched view and its ancestors see every phase
// first; one that recognizes cancels the view's touch. A recognizer that delays touches-began
// holds the view's began until it fails, lets it through or the touch ends; when it recognizes
// while still holding it, the view never sees the touch at all, whether or not the recognizer
// cancels touches in its view.
//
// A second finger (finger 1) joins the first one's touch when the first finger's view takes
// multiple touches: it goes to that same view, gesture recognizers never see it, and each
// event's allTouches() holds both fingers. The mouse is one finger; tests send the second.

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

class ViewController;
class GestureRecognizer;

class Window : public View {
public:
    static constexpr double levelNormal = 0;
    static constexpr double levelStatusBar = 1000;
    static constexpr double levelAlert = 2000;

    explicit Window(const QRectF& frame = Screen::bounds());
    ~Window() override;

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    static std::shared_ptr<Window> keyWindow();

    double windowLevel() const { return m_windowLevel; }
    void setWindowLevel(double level) { m_windowLevel = level; }

    // The root controller's view fills the application frame of the screen.
    //
    // A screen that comes to the window (its root, or a controller's view added straight in,
    // as the applications add their navigation controller's) is asked which orientations it
    // allows: until a window holds a screen the interface does not turn, so the first screen's
    // answer decides how an application that starts with the device turned shows.
    std::shared_ptr<ViewController> rootViewController() const { return m_rootViewController; }
    void setRootViewController(const std::shared_ptr<ViewController>& controller);

    // One pointer, in window coordinates, with the event's timestamp; finger 1 is the second finger.
    void sendPointer(TouchPhase phase, const QPointF& point, double timestamp, int finger = 0);
    bool isTrackingTouch() const { return m_touch != nullptr; }
    // The touched view has seen the touch begin and still has it (no recognizer holds it back
    // or took it away).
    bool isViewTrackingTouch() const { return m_touch && m_beganDelivered && !m_viewTouchCancelled; }
    // Cancels the touch in progress, if any (the window goes away or another window takes over).
    void cancelTouch(double timestamp);

    std::shared_ptr<Responder> nextResponder() const override { return nullptr; }
    void didAddSubview(View* view) override;

    // From the gesture recognizers of the current touch.
    void gestureRecognizerDidBegin(GestureRecognizer& recognizer);
    void gestureRecognizerDidFail(GestureRecognizer& recognizer);
    // A delaying recognizer lets the held touches-began through (the scroll view's delay ran out).
    void deliverDelayedBegan();

private:
    void deliver(TouchPhase phase);
    void finishTouch();
    void sendSecondFinger(TouchPhase phase, const QPointF& point, double timestamp);
    Event eventWithAllTouches(const std::shared_ptr<Touch>& touch) const;
    bool hasDelayingRecognizer() const;

    double m_windowLevel { levelNormal };
    std::shared_ptr<ViewController> m_rootViewController;
    std::shared_ptr<Touch> m_touch;
    std::shared_ptr<Touch> m_secondTouch;
    bool m_viewTouchCancelled { false };
    bool m_beganHeld { false };
    bool m_beganDelivered { false };
    double m_lastTapTime { -1 };
    QPointF m_lastTapPoint;
    int m_lastTapCount { 0 };
};
