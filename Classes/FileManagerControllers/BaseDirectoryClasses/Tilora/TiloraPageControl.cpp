/*
 * Keeps the current page within 0 to numberOfPages - 1 and paints one dot per page in a row
 * centred in the bounds.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraPageControl.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

TiloraPageControl::TiloraPageControl(const QRectF& frame)
    : Control(frame)
{
}

void TiloraPageControl::setCurrentPage(int page)
{
    // Clamped to zero both first and last, so with no pages the upper bound of -1 still leaves
    // page 0.
    page = std::max(page, 0);
    page = std::min(page, m_numberOfPages - 1);
    m_currentPage = std::max(page, 0);
    setNeedsDisplay();
}

void TiloraPageControl::setNumberOfPages(int pages)
{
    if (pages > maximumPages)
        return;
    // Hidden below two pages whatever hidesForSinglePage says; that flag only affects drawing.
    setHidden(pages < 2);
    m_numberOfPages = pages;
    // Pulls the current page back when the count shrinks: page 4 with 3 pages left becomes page 2.
    if (m_currentPage > pages - 1)
        m_currentPage = std::max(pages - 1, 0);
    setNeedsDisplay();
}

void TiloraPageControl::setHidesForSinglePage(bool hides)
{
    m_hidesForSinglePage = hides;
    setNeedsDisplay();
}

void TiloraPageControl::setInactivePageColor(const QColor& color)
{
    m_inactivePageColor = color;
    setNeedsDisplay();
}

void TiloraPageControl::setActivePageColor(const QColor& color)
{
    m_activePageColor = color;
    setNeedsDisplay();
}

QRectF TiloraPageControl::dotRect(int index) const
{
    // The row is one pitch per dot plus a 10-point margin. For 3 pages that is 61 points, so in a
    // 320-wide control x0 = round(129.5) = 130 and dot 0 starts at 140.
    const double rowWidth = dotPitch * m_numberOfPages + rowMargin;
    const double x0 = std::round(bounds().width() / 2 - rowWidth / 2);
    const double y0 = std::round(bounds().height() / 2 - dotDiameter / 2);
    return QRectF(x0 + rowMargin + dotPitch * index, y0, dotDiameter, dotDiameter);
}

void TiloraPageControl::drawRect(QPainter& painter, const QRectF&)
{
    if (m_hidesForSinglePage && m_numberOfPages < 2)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < m_numberOfPages; ++i) {
        painter.setBrush(i == m_currentPage ? m_activePageColor : m_inactivePageColor);
        painter.drawEllipse(dotRect(i));
    }
    painter.restore();
}

void TiloraPageControl::endTrackingWithTouch(const Touch& touch, const Event&)
{
    const QPointF point = touch.locationInView(this);
    if (!bounds().contains(point))
        return;
    // Stepping past either end is absorbed by the clamp in setCurrentPage, but value-changed is
    // sent anyway.
    setCurrentPage(point.x() <= bounds().width() / 2 ? m_currentPage - 1 : m_currentPage + 1);
    sendActionsForControlEvents(ControlEventValueChanged);
}
