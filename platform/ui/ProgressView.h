#pragma once

// A progress bar: a track with a filled part for the progress from 0 to 1 (values outside are
// clamped). The default style is the phone's white rounded bar, 9 points high; the bar style
// is the flat one used in toolbars.

#include "platform/ui/View.h"

enum class ProgressViewStyle { Default, Bar };

class ProgressView : public View {
public:
    static constexpr double defaultHeight = 9;

    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);
    explicit ProgressView(const QRectF& frame);

    ProgressViewStyle progressViewStyle() const { return m_style; }
    void setProgressViewStyle(ProgressViewStyle style);
    double progress() const { return m_progress; }
    void setProgress(double progress, bool animated = false);
    const QColor& progressTintColor() const { return m_progressTint; }
    void setProgressTintColor(const QColor& color);
    const QColor& trackTintColor() const { return m_trackTint; }
    void setTrackTintColor(const QColor& color);

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    ProgressViewStyle m_style { ProgressViewStyle::Default };
    double m_progress { 0 };
    QColor m_progressTint;
    QColor m_trackTint;
};
