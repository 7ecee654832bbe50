#pragma once

// Geometry of the view layer. Points are floating-point and y grows downwards, as on the
// phone; Qt's QPointF, QSizeF and QRectF carry them. EdgeInsets adds what Qt lacks: insets
// for content areas and the caps of stretchable images.

#include <QMarginsF>
#include <QRectF>
#include <cmath>

struct EdgeInsets {
    double top { 0 };
    double left { 0 };
    double bottom { 0 };
    double right { 0 };

    bool operator==(const EdgeInsets&) const = default;
    bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    QRectF insetRect(const QRectF& rect) const
    {
        return rect.adjusted(left, top, -right, -bottom);
    }
};

// Rectangles compare with a tolerance where layout arithmetic meets test expectations.
inline bool fuzzyEqual(const QRectF& a, const QRectF& b, double epsilon = 1e-6)
{
    return std::abs(a.x() - b.x()) < epsilon && std::abs(a.y() - b.y()) < epsilon
        && std::abs(a.width() - b.width()) < epsilon && std::abs(a.height() - b.height()) < epsilon;
}
