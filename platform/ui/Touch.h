#pragma once

// One finger on the screen, as delivered to views: phase, location, timestamp and tap count.
// The window creates a Touch when the finger goes down on the view that the hit test found and
// keeps sending it, with that same view, until the finger lifts or the touch is cancelled.
// A Touch keeps its view alive while the touch lasts.

#include <QPointF>
#include <memory>
#include <vector>

class View;
class Window;
class GestureRecognizer;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
public:
    TouchPhase phase() const { return m_phase; }
    double timestamp() const { return m_timestamp; }
    int tapCount() const { return m_tapCount; }
    const std::shared_ptr<View>& view() const { return m_view; }
    std::shared_ptr<Window> window() const { return m_window.lock(); }

    // Location in the given view's coordinates; a null view answers window coordinates.
    QPointF locationInView(const View* view) const;
    QPointF previousLocationInView(const View* view) const;
    QPointF locationInWindow() const { return m_location; }

    const std::vector<std::weak_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_gestureRecognizers; }

private:
    friend class Window;
    TouchPhase m_phase { TouchPhase::Began };
    double m_timestamp { 0 };
    int m_tapCount { 1 };
    QPointF m_location;
    QPointF m_previousLocation;
    std::shared_ptr<View> m_view;
    std::weak_ptr<Window> m_window;
    std::vector<std::weak_ptr<GestureRecognizer>> m_gestureRecognizers;
};

// The touches of one delivery. The mouse is one finger and tests may add a second, but views
// are written against a set as on the phone.
class TouchSet {
public:
    TouchSet() = default;
    explicit TouchSet(std::shared_ptr<Touch> touch) { m_touches.push_back(std::move(touch)); }

    Touch* anyObject() const { return m_touches.empty() ? nullptr : m_touches.front().get(); }
    size_t count() const { return m_touches.size(); }
    bool empty() const { return m_touches.empty(); }
    auto begin() const { return m_touches.begin(); }
    auto end() const { return m_touches.end(); }
    void add(std::shared_ptr<Touch> touch) { m_touches.push_back(std::move(touch)); }

private:
    std::vector<std::shared_ptr<Touch>> m_touches;
};

class Event {
public:
    Event() = default;
    Event(double timestamp, TouchSet touches)
        : m_timestamp(timestamp)
        , m_touches(std::move(touches))
    {
    }
    double timestamp() const { return m_timestamp; }
    const TouchSet& allTouches() const { return m_touches; }

private:
    double m_timestamp { 0 };
    TouchSet m_touches;
};
