/*
 * Draws a progress bar in one of two styles from a clamped fraction and optional tint colors. Each
 * setter stores its value and asks for a redraw. drawRect substitutes a gray, blue or white
 * default for any color that is invalid, that is, never set.
 */
#include "platform/ui/ProgressView.h"

#include "platform/ui/BezierPath.h"

#include <QPainter>
#include <algorithm>

ProgressView::ProgressView(ProgressViewStyle style)
    : View(QRectF(0, 0, 150, defaultHeight))
    , m_style(style)
{
    // Not opaque: the rounded default style leaves its corners unpainted, showing whatever lies
    // behind.
    setOpaque(false);
}

ProgressView::ProgressView(const QRectF& frame)
    : View(frame)
{
    setOpaque(false);
}

void ProgressView::setProgressViewStyle(ProgressViewStyle style)
{
    m_style = style;
    setNeedsDisplay();
}

void ProgressView::setProgress(double progress, bool)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

void ProgressView::setProgressTintColor(const QColor& color)
{
    m_progressTint = color;
    setNeedsDisplay();
}

void ProgressView::setTrackTintColor(const QColor& color)
{
    m_trackTint = color;
    setNeedsDisplay();
}

QSizeF ProgressView::sizeThatFits(const QSizeF& size) const { return { size.width() > 0 ? size.width() : bounds().width(), defaultHeight }; }

void ProgressView::drawRect(QPainter& painter, const QRectF& rect)
{
    // The track is at most defaultHeight tall and is centered vertically in a taller rect.
    double height = std::min(rect.height(), defaultHeight);
    QRectF track(rect.left(), rect.top() + (rect.height() - height) / 2, rect.width(), height);
    // The fill's width scales with the progress: at 0.4 on a 150-point track it is 60 points.
    QRectF filled(track.left(), track.top(), track.width() * m_progress, track.height());
    if (m_style == ProgressViewStyle::Bar) {
        painter.fillRect(track, m_trackTint.isValid() ? m_trackTint : QColor(180, 180, 180));
        painter.fillRect(filled, m_progressTint.isValid() ? m_progressTint : QColor(36, 112, 216));
        return;
    }
    double radius = height / 2;
    BezierPath outline = BezierPath::roundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), radius);
    outline.fill(painter, m_trackTint.isValid() ? m_trackTint : QColor(Qt::white));
    if (m_progress > 0) {
        QLinearGradient gradient(filled.topLeft(), filled.bottomLeft());
        QColor tint = m_progressTint.isValid() ? m_progressTint : QColor(36, 112, 216);
        gradient.setColorAt(0, tint.lighter(130));
        gradient.setColorAt(1, tint);
        // A fill narrower than the bar's height is drawn as a full height-by-height rounded shape
        // so its left end stays round; the clip below cuts it back to the filled width.
        QRectF bar = filled.width() < height ? QRectF(filled.topLeft(), QSizeF(height, height)) : filled;
        painter.save();
        // The clip reaches half a point past the fill on the right.
        painter.setClipRect(filled.adjusted(0, 0, 0.5, 0));
        painter.fillPath(BezierPath::roundedRect(bar, radius).painterPath(), gradient);
        painter.restore();
    }
    // The outline is stroked last so it lies over both the track and the fill.
    outline.setLineWidth(1);
    outline.stroke(painter, QColor(120, 120, 120));
}
