#pragma once

// A slider: a thumb on a track between a minimum and a maximum value. Only a touch that
// starts on the thumb moves it, as on the phone. A continuous slider sends value-changed while
// the thumb moves; otherwise once when the finger lifts. Track and thumb images may be set per
// state; without them the phone's blue-and-white track and round thumb are drawn.

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

#include <map>

class Slider : public Control {
public:
    static constexpr double defaultHeight = 23;

    explicit Slider(const QRectF& frame = {});

    double value() const { return m_value; }
    void setValue(double value, bool animated = false);
    double minimumValue() const { return m_minimum; }
    void setMinimumValue(double value);
    double maximumValue() const { return m_maximum; }
    void setMaximumValue(double value);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }

    void setThumbImage(const Image& image, unsigned state);
    Image thumbImageForState(unsigned state) const;
    void setMinimumTrackImage(const Image& image, unsigned state);
    Image minimumTrackImageForState(unsigned state) const;
    void setMaximumTrackImage(const Image& image, unsigned state);
    Image maximumTrackImageForState(unsigned state) const;

    QRectF trackRectForBounds(const QRectF& bounds) const;
    QRectF thumbRectForBounds(const QRectF& bounds, const QRectF& trackRect, double value) const;

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

    bool beginTrackingWithTouch(const Touch& touch, const Event& event) override;
    bool continueTrackingWithTouch(const Touch& touch, const Event& event) override;
    void endTrackingWithTouch(const Touch& touch, const Event& event) override;

private:
    static Image imageFor(const std::map<unsigned, Image>& images, unsigned state);
    QSizeF thumbSize() const;
    void moveThumbTo(double x);

    double m_value { 0 };
    double m_minimum { 0 };
    double m_maximum { 1 };
    bool m_continuous { true };
    std::map<unsigned, Image> m_thumbImages;
    std::map<unsigned, Image> m_minimumTrackImages;
    std::map<unsigned, Image> m_maximumTrackImages;
    double m_grabOffset { 0 };
    double m_valueAtGrab { 0 };
    bool m_movingThumb { false };
};
