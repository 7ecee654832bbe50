#pragma once

// Recognizes a drag: it begins once the finger has moved far enough (in an allowed direction)
// and then reports every move until the finger lifts. It keeps the translation since it began
// and the velocity of the last moves, in points per second of clock time.

#include "platform/ui/GestureRecognizer.h"

#include <deque>
#include <functional>

class PanGestureRecognizer : public GestureRecognizer {
public:
    // How far a finger moves before the drag begins.
    static constexpr double beginDistance = 10;

    using GestureRecognizer::GestureRecognizer;
    ~PanGestureRecognizer() override;

    bool isContinuous() const override { return true; }

    QPointF translationInView(const View* view) const;
    void setTranslation(const QPointF& translation, const View* view);
    QPointF velocityInView(const View* view) const;

    // Which movements may begin the drag (both by default); answers for a movement in window points.
    void setBeginTest(std::function<bool(const QPointF& movement)> test) { m_beginTest = std::move(test); }
    // While the drag has not begun: hand the held touches-began on to the view after this long.
    void setDelayedBeganInterval(double seconds) { m_delayedBeganInterval = seconds; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    struct Sample {
        double time;
        QPointF point;
    };
    void stopDelayTimer();

    QPointF m_origin;
    std::deque<Sample> m_samples;
    std::function<bool(const QPointF&)> m_beginTest;
    double m_delayedBeganInterval { 0 };
    std::shared_ptr<Timer> m_delayTimer;
};
