#pragma once

// The common ground of the navigation bar and the toolbar: a 44-point bar drawn in the
// phone's default blue-grey, in black, in translucent black, or in a tint colour.

#include "platform/ui/View.h"

enum class BarStyle { Default = 0, Black = 1, BlackTranslucent = 2 };

class BarView : public View {
public:
    static constexpr double barHeight = 44;

    explicit BarView(const QRectF& frame);

    BarStyle barStyle() const { return m_barStyle; }
    void setBarStyle(BarStyle style);
    const QColor& tintColor() const { return m_tintColor; }
    void setTintColor(const QColor& color);
    // Translucent bars let the content run under them (black translucent always does).
    bool isTranslucent() const { return m_translucent || m_barStyle == BarStyle::BlackTranslucent; }
    void setTranslucent(bool translucent);

    // The colour bordered buttons on this bar are drawn in.
    QColor buttonColor() const;

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

protected:
    // The bar's look changed: buttons redraw.
    virtual void barAppearanceDidChange();

private:
    BarStyle m_barStyle { BarStyle::Default };
    QColor m_tintColor;
    bool m_translucent { false };
};
