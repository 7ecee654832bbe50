#pragma once

// An on/off switch (94 x 27 points). A tap flips it; dragging the knob past the middle sets
// it. Each change made by the user sends value-changed; setOn() from code sends nothing.

#include "platform/ui/Control.h"

class Switch : public Control {
public:
    static constexpr double width = 94;
    static constexpr double height = 27;

    explicit Switch(const QRectF& frame = {});

    bool isOn() const { return m_on; }
    void setOn(bool on, bool animated = false);
    const QColor& onTintColor() const { return m_onTint; }
    void setOnTintColor(const QColor& color);

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

    bool beginTrackingWithTouch(const Touch& touch, const Event& event) override;
    bool continueTrackingWithTouch(const Touch& touch, const Event& event) override;
    void endTrackingWithTouch(const Touch& touch, const Event& event) override;

private:
    bool m_on { false };
    QColor m_onTint { 36, 112, 216 };
    double m_startX { 0 };
    bool m_dragged { false };
};
