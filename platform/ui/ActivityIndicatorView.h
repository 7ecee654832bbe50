#pragma once

// The spinning activity indicator: twelve spokes fading round, in the phone's three styles
// (large white 37 points, white 20 points, grey 20 points). Hidden while stopped unless told
// otherwise. While it spins it holds a continuous-redraw request, so the window host keeps
// drawing; the spin itself is read from the clock.

#include "platform/ui/View.h"

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    ~ActivityIndicatorView() override;

    ActivityIndicatorViewStyle style() const { return m_style; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style);
    const QColor& color() const { return m_color; }
    void setColor(const QColor& color);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    static QSizeF sizeForStyle(ActivityIndicatorViewStyle style);
    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    ActivityIndicatorViewStyle m_style;
    QColor m_color;
    bool m_animating { false };
    bool m_hidesWhenStopped { true };
};
