/*
 * Wraps a QPainterPath together with line width, cap, join and dash settings. The static factories
 * build common shapes, and the add methods extend the path. pen() turns the settings into a QPen,
 * which stroke() uses. addArc translates radians, measured with y pointing down, into the
 * degree-based arcTo that Qt uses.
 */
#include "platform/ui/BezierPath.h"

#include <QPainter>
#include <QtMath>
#include <cmath>

BezierPath BezierPath::rect(const QRectF& rect)
{
    BezierPath path;
    path.m_path.addRect(rect);
    return path;
}

BezierPath BezierPath::roundedRect(const QRectF& rect, double cornerRadius)
{
    BezierPath path;
    // The radius is capped at half the shorter side. For example, a 40×20 rect asked for radius 15
    // uses 10, which gives fully round ends.
    double radius = std::min(cornerRadius, std::min(rect.width(), rect.height()) / 2);
    path.m_path.addRoundedRect(rect, radius, radius);
    return path;
}

BezierPath BezierPath::oval(const QRectF& rect)
{
    BezierPath path;
    path.m_path.addEllipse(rect);
    return path;
}

BezierPath BezierPath::arc(const QPointF& center, double radius, double startAngle, double endAngle, ArcDirection direction)
{
    BezierPath path;
    path.addArc(center, radius, startAngle, endAngle, direction);
    return path;
}

void BezierPath::moveTo(const QPointF& point) { m_path.moveTo(point); }
void BezierPath::addLineTo(const QPointF& point) { m_path.lineTo(point); }
void BezierPath::addCurveTo(const QPointF& end, const QPointF& control1, const QPointF& control2) { m_path.cubicTo(control1, control2, end); }
void BezierPath::addQuadCurveTo(const QPointF& end, const QPointF& control) { m_path.quadTo(control, end); }
void BezierPath::closePath() { m_path.closeSubpath(); }
void BezierPath::appendPath(const BezierPath& other) { m_path.addPath(other.m_path); }

void BezierPath::addArc(const QPointF& center, double radius, double startAngle, double endAngle, ArcDirection direction)
{
    // The sweep in screen angles: clockwise runs through increasing angles, wrapping once.
    double sweep = endAngle - startAngle;
    // Clockwise needs a non-negative sweep: going from 3π/2 to π/2 gives −π, which becomes
    // fmod(−π, 2π) + 2π = π. Counter-clockwise needs a non-positive sweep: going from 0 to π/2
    // gives π/2, which becomes π/2 − 2π = −3π/2. A zero sweep stays zero in both directions.
    if (direction == ArcDirection::Clockwise) {
        if (sweep < 0)
            sweep = std::fmod(sweep, 2 * M_PI) + 2 * M_PI;
    } else if (sweep > 0) {
        sweep = std::fmod(sweep, 2 * M_PI) - 2 * M_PI;
    }
    QPointF start(center.x() + radius * std::cos(startAngle), center.y() + radius * std::sin(startAngle));
    // On an empty path the arc's start becomes the first point. Otherwise a straight line joins
    // the current point to the start.
    if (m_path.elementCount() == 0)
        m_path.moveTo(start);
    else
        m_path.lineTo(start);
    // Qt measures angles counter-clockwise on screen: negate.
    QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    // Negating both angles converts to Qt's counter-clockwise degrees. For example, a start of π/2
    // (straight down on screen) becomes −90°, which is also straight down in Qt.
    m_path.arcTo(box, -qRadiansToDegrees(startAngle), -qRadiansToDegrees(sweep));
}

void BezierPath::setLineDash(std::vector<double> pattern, double phase)
{
    m_dash = std::move(pattern);
    m_dashPhase = phase;
}

QPen BezierPath::pen(const QColor& color) const
{
    QPen pen(color, m_lineWidth, Qt::SolidLine, m_cap, m_join);
    if (!m_dash.empty()) {
        // Qt counts dashes in line widths.
        double unit = m_lineWidth > 0 ? m_lineWidth : 1;
        QList<qreal> pattern;
        for (double length : m_dash)
            pattern << std::max(length / unit, 0.0001);
        // Qt needs an even number of entries, so an odd pattern repeats its last entry: {4, 2, 1}
        // becomes {4, 2, 1, 1}.
        if (pattern.size() % 2)
            pattern << pattern.back();
        pen.setDashPattern(pattern);
        // The phase is scaled by the same unit as the lengths.
        pen.setDashOffset(m_dashPhase / unit);
    }
    return pen;
}

void BezierPath::fill(QPainter& painter, const QColor& color) const { painter.fillPath(m_path, color); }

void BezierPath::stroke(QPainter& painter, const QColor& color) const { painter.strokePath(m_path, pen(color)); }
