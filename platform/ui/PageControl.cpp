/*
 * Draws a centered row of page dots and turns a tap into a one-page step. It keeps two page
 * numbers: the current page, which taps and setters change, and the displayed page, which picks
 * the bright dot. Both move together unless display is deferred; then only
 * updateCurrentPageDisplay() catches the dots up. Width comes from sizeForNumberOfPages, which
 * both hit-testing and drawing use.
 */
#include "platform/ui/PageControl.h"

#include <QPainter>
#include <algorithm>

namespace {
// The phone's page control is 36 points high whatever its dots.
constexpr double controlHeight = 36;
}

PageControl::PageControl(const QRectF& frame)
    : Control(frame)
{
    setOpaque(false);
}

void PageControl::setNumberOfPages(int pages)
{
    m_numberOfPages = std::max(0, pages);
    // With no pages the range is 0..0, so the current page becomes 0; with 5 pages and current
    // page 7, it becomes 4.
    m_currentPage = std::clamp(m_currentPage, 0, std::max(0, m_numberOfPages - 1));
    m_displayedPage = m_currentPage;
    // The control hides only when hiding for a single page is on and there is at most one page.
    setHidden(m_hidesForSinglePage && m_numberOfPages <= 1);
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page)
{
    m_currentPage = std::clamp(page, 0, std::max(0, m_numberOfPages - 1));
    m_displayedPage = m_currentPage;
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides)
{
    m_hidesForSinglePage = hides;
    setHidden(hides && m_numberOfPages <= 1);
}

void PageControl::updateCurrentPageDisplay()
{
    m_displayedPage = m_currentPage;
    setNeedsDisplay();
}

QSizeF PageControl::sizeForNumberOfPages(int pages)
{
    // Each dot takes its diameter plus a gap, minus the gap after the last: 3 pages give 3 * 16 -
    // 10 = 38 points wide; 0 pages give 0.
    return { std::max(0, pages) * (dotDiameter + dotSpacing) - (pages > 0 ? dotSpacing : 0), controlHeight };
}

void PageControl::endTrackingWithTouch(const Touch& touch, const Event&)
{
    if (!isTouchInside() || m_numberOfPages <= 0)
        return;
    double dotsWidth = sizeForNumberOfPages(m_numberOfPages).width();
    double first = bounds().center().x() - dotsWidth / 2;
    double currentCenter = first + m_currentPage * (dotDiameter + dotSpacing) + dotDiameter / 2;
    // Only the side of the current dot's center matters, not which dot was hit: with 5 pages on
    // page 2, a tap anywhere left of dot 2's center goes to page 1.
    int target = m_currentPage + (touch.locationInView(this).x() < currentCenter ? -1 : 1);
    target = std::clamp(target, 0, m_numberOfPages - 1);
    if (target == m_currentPage)
        return;
    m_currentPage = target;
    // With deferred display, the value-changed handler sees the new page while the old dot stays
    // bright.
    if (!m_defersCurrentPageDisplay)
        m_displayedPage = target;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventValueChanged);
}

void PageControl::drawRect(QPainter& painter, const QRectF& rect)
{
    double dotsWidth = sizeForNumberOfPages(m_numberOfPages).width();
    // The dots are centered in the drawn rect, the same way endTrackingWithTouch centers them in
    // the bounds.
    double x = rect.center().x() - dotsWidth / 2;
    double y = rect.center().y() - dotDiameter / 2;
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int page = 0; page < m_numberOfPages; ++page) {
        painter.setBrush(page == m_displayedPage ? QColor(255, 255, 255) : QColor(255, 255, 255, 80));
        painter.drawEllipse(QRectF(x, y, dotDiameter, dotDiameter));
        x += dotDiameter + dotSpacing;
    }
    painter.restore();
}
