#include "platform/media/VideoOutputView.h"

#include <QPainter>

VideoOutputView::VideoOutputView(const QRectF& frame)
    : View(frame)
{
    setBackgroundColor(Qt::black);
    // Touches belong to the view the picture is shown in (its tap shows the controls).
    setUserInteractionEnabled(false);
}

void VideoOutputView::showPicture(const QImage& picture)
{
    m_picture = picture;
    ++m_picturesShown;
    setNeedsDisplay();
}

void VideoOutputView::drawRect(QPainter& painter, const QRectF&)
{
    if (m_picture.isNull() || m_picture.width() == 0 || m_picture.height() == 0)
        return;
    const QRectF area = bounds();
    QSizeF fitted = QSizeF(m_picture.size()).scaled(area.size(), Qt::KeepAspectRatio);
    QRectF target(area.x() + (area.width() - fitted.width()) / 2, area.y() + (area.height() - fitted.height()) / 2,
        fitted.width(), fitted.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, m_picture);
}
