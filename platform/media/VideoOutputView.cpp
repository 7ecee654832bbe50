#include "platform/media/VideoOutputView.h"

#include <QPainter>

#include <cmath>

VideoOutputView::VideoOutputView(const QRectF& frame)
    : View(frame)
{
    setBackgroundColor(Qt::black);
    // Touches belong to the view the picture is shown in (its tap shows the controls).
    setUserInteractionEnabled(false);
}

void VideoOutputView::showPicture(const VideoPicture& picture)
{
    m_picture = picture;
    ++m_picturesShown;
    setNeedsDisplay();
}

void VideoOutputView::drawRect(QPainter& painter, const QRectF&)
{
    if (m_picture.isNull())
        return;
    const QRectF area = bounds();
    QSizeF fitted = QSizeF(m_picture.size()).scaled(area.size(), Qt::KeepAspectRatio);
    QRectF target(area.x() + (area.width() - fitted.width()) / 2, area.y() + (area.height() - fitted.height()) / 2,
        fitted.width(), fitted.height());
    const QTransform& transform = painter.worldTransform();
    // Turned into RGB once per picture, at the pixels it covers on the device when that is no
    // more than the picture has; the painter then only copies it. Larger, it is scaled up by
    // the painter from its own size.
    QSize pixels = m_picture.size();
    const bool upright = transform.type() <= QTransform::TxScale && transform.m11() > 0 && transform.m22() > 0;
    const QRectF onDevice = transform.mapRect(target);
    const QSize covered(int(std::lround(onDevice.width())), int(std::lround(onDevice.height())));
    if (upright && !covered.isEmpty() && covered.width() <= pixels.width() && covered.height() <= pixels.height())
        pixels = covered;
    if (m_drawnPicture != m_picturesShown || m_drawn.size() != pixels) {
        m_picture.toImage(pixels, m_drawn);
        m_drawnPicture = m_picturesShown;
    }
    if (pixels == covered && upright) {
        painter.save();
        painter.setWorldTransform(QTransform());
        painter.drawImage(QPoint(int(std::lround(onDevice.x())), int(std::lround(onDevice.y()))), m_drawn);
        painter.restore();
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, m_drawn);
}
