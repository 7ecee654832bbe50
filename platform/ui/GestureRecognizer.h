#pragma once

// Gesture recognizers watch the touches of the view they are attached to (and of its
// descendants) before the view itself sees them. A recognizer that recognizes its gesture
// makes the other recognizers of the touch fail and, when it cancels touches in its view (the
// default), the view that was being touched gets touchesCancelled and no further touches.
// As on the phone, a tap recognizer of an ancestor does not win over a control's own tap.
//
// Discrete recognizers (tap) send their action once, when recognized; continuous ones (long
// press, pan) on began, changed, ended and cancelled. The action may remove the recognizer or
// destroy its view: the recognizer keeps itself alive for the call.

#include "platform/ui/Touch.h"

#include <QPointF>
#include <functional>
#include <memory>
#include <vector>

class View;
class Window;
class Timer;
class GestureRecognizer;

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) { return false; }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});
    virtual ~GestureRecognizer();

    void addTarget(Action action);
    void removeAllTargets() { m_actions.clear(); }

    GestureRecognizerState state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    View* view() const { return m_view; }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { m_delegate = std::move(delegate); }
    // For the view that owns the recognizer: touches it answers false for are not watched.
    void setReceiveTest(std::function<bool(const Touch&)> test) { m_receiveTest = std::move(test); }

    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouchesInView = cancels; }
    bool delaysTouchesBegan() const { return m_delaysTouchesBegan; }
    void setDelaysTouchesBegan(bool delays) { m_delaysTouchesBegan = delays; }

    // Where the gesture is: the last touch's location in the given view (null: the window).
    QPointF locationInView(const View* view) const;
    virtual bool isContinuous() const { return false; }
    // A single-tap gesture: controls keep such taps for themselves.
    virtual bool isSingleTap() const { return false; }

    // Fed by the window before the view sees the touches.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    // Back to Possible after a gesture has ended or failed.
    virtual void reset();

    // Internal: the window and the view keep these up to date.
    void setView(View* view) { m_view = view; }
    void beginTracking(const std::shared_ptr<Window>& window, const std::shared_ptr<View>& touchedView);
    bool isTrackingTouch() const { return !m_window.expired(); }
    // The view the tracked touch landed on, and whether that view has it now (see
    // Window::isViewTrackingTouch).
    std::shared_ptr<View> touchedView() const { return m_touchedView.lock(); }
    bool isTouchedViewTracking() const;
    void stopTracking();
    // Another recognizer of the touch won.
    void failBecauseOtherRecognized() { if (m_state == GestureRecognizerState::Possible) m_state = GestureRecognizerState::Failed; }
    bool shouldReceiveTouch(const Touch& touch);
    bool canRecognizeSimultaneouslyWith(GestureRecognizer& other);

protected:
    void setState(GestureRecognizerState state);
    void noteLocation(const TouchSet& touches);
    QPointF startLocationInWindow() const { return m_startLocation; }
    QPointF lastLocationInWindow() const { return m_lastLocation; }

private:
    std::vector<Action> m_actions;
    GestureRecognizerState m_state { GestureRecognizerState::Possible };
    bool m_enabled { true };
    bool m_cancelsTouchesInView { true };
    bool m_delaysTouchesBegan { false };
    View* m_view { nullptr };
    std::weak_ptr<GestureRecognizerDelegate> m_delegate;
    std::function<bool(const Touch&)> m_receiveTest;
    std::weak_ptr<Window> m_window;
    std::weak_ptr<View> m_touchedView;
    QPointF m_startLocation;
    QPointF m_lastLocation;
};

// Recognizes a number of taps (default one) that stay within a small distance of where they began.
class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    ~TapGestureRecognizer() override;

    int numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(int taps) { m_tapsRequired = std::max(1, taps); }
    bool isSingleTap() const override { return m_tapsRequired == 1; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    int m_tapsRequired { 1 };
    std::shared_ptr<Timer> m_nextTapTimer;
};

// Begins once a touch has stayed down, without moving far, for the minimum press duration.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;

    double minimumPressDuration() const { return m_minimumPressDuration; }
    void setMinimumPressDuration(double seconds) { m_minimumPressDuration = seconds; }
    double allowableMovement() const { return m_allowableMovement; }
    void setAllowableMovement(double points) { m_allowableMovement = points; }
    bool isContinuous() const override { return true; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    double m_minimumPressDuration { 0.5 };
    double m_allowableMovement { 10 };
    std::shared_ptr<Timer> m_pressTimer;
};
