#include "Pellucine/PLNXCircularProgressView.h"

#include "platform/ui/BezierPath.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

PLNXCircularProgressView::PLNXCircularProgressView(const QRectF& frame)
    : ProgressView(frame)
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
}

void PLNXCircularProgressView::drawRect(QPainter& painter, const QRectF&)
{
    const QRectF area = bounds();
    const double radius = std::min(area.width(), area.height()) / 2;
    if (radius <= 0)
        return;
    // One point in circle units: the drawing below happens on the unit circle.
    const double onePoint = 1 / radius;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(area.center());
    painter.scale(radius, radius);

    QPen ring(Qt::white, onePoint);
    painter.setPen(ring);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.2));
    const double inset = -1 + onePoint / 2;
    painter.drawEllipse(QRectF(inset, inset, 2 - onePoint, 2 - onePoint));

    // From the top through falling angles: the phone's context arc with its clockwise flag set,
    // which in a view's flipped space turns counter-clockwise on screen.
    const double top = -M_PI / 2;
    BezierPath wedge;
    wedge.moveTo(QPointF(0, 0));
    wedge.addArc(QPointF(0, 0), 1 - 2 * onePoint, top, top - 2 * M_PI * progress(), ArcDirection::CounterClockwise);
    wedge.addLineTo(QPointF(0, 0));
    wedge.closePath();
    painter.setPen(Qt::NoPen);
    wedge.fill(painter, Qt::white);
    painter.restore();
}
