#pragma once

// A path to fill or stroke with the phone's drawing conventions: lines, arcs, curves,
// rectangles, rounded rectangles and ovals; line width, caps, joins and a dash pattern in
// points (not in multiples of the line width, as Qt's pens count them).
//
// Angles are in radians, measured from the positive x axis towards the positive y axis, i.e.
// clockwise on screen. ArcDirection::Clockwise runs through increasing angles: the phone's
// path "clockwise: YES", and a context arc drawn with the clockwise flag 0 in a view's
// flipped drawing space.

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <vector>

class QPainter;

enum class ArcDirection { Clockwise, CounterClockwise };

class BezierPath {
public:
    BezierPath() = default;
    static BezierPath rect(const QRectF& rect);
    static BezierPath roundedRect(const QRectF& rect, double cornerRadius);
    static BezierPath oval(const QRectF& rect);
    static BezierPath arc(const QPointF& center, double radius, double startAngle, double endAngle, ArcDirection direction);

    void moveTo(const QPointF& point);
    void addLineTo(const QPointF& point);
    void addCurveTo(const QPointF& end, const QPointF& control1, const QPointF& control2);
    void addQuadCurveTo(const QPointF& end, const QPointF& control);
    // Draws a line from the current point (if any) to the arc's start, then the arc.
    void addArc(const QPointF& center, double radius, double startAngle, double endAngle, ArcDirection direction);
    void closePath();
    void appendPath(const BezierPath& other);

    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }
    Qt::PenCapStyle lineCapStyle() const { return m_cap; }
    void setLineCapStyle(Qt::PenCapStyle cap) { m_cap = cap; }
    Qt::PenJoinStyle lineJoinStyle() const { return m_join; }
    void setLineJoinStyle(Qt::PenJoinStyle join) { m_join = join; }
    // Lengths in points, alternately on and off, starting `phase` points into the pattern.
    void setLineDash(std::vector<double> pattern, double phase);

    bool isEmpty() const { return m_path.isEmpty(); }
    QPointF currentPoint() const { return m_path.currentPosition(); }
    QRectF bounds() const { return m_path.boundingRect(); }
    bool containsPoint(const QPointF& point) const { return m_path.contains(point); }
    const QPainterPath& painterPath() const { return m_path; }

    void fill(QPainter& painter, const QColor& color) const;
    void stroke(QPainter& painter, const QColor& color) const;
    QPen pen(const QColor& color) const;

private:
    QPainterPath m_path;
    double m_lineWidth { 1.0 };
    Qt::PenCapStyle m_cap { Qt::FlatCap };
    Qt::PenJoinStyle m_join { Qt::MiterJoin };
    std::vector<double> m_dash;
    double m_dashPhase { 0 };
};
