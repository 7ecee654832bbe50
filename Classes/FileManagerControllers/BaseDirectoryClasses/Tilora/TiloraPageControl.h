#pragma once

// The App Vault grid's page dots, drawn by hand: 7-point dots on a 17-point pitch, centred,
// the current one bright. At most six pages are shown: a larger count is ignored and the dots
// keep what they showed. A touch that ends on the left half goes one page back, on the right
// half one page on, and sends value-changed.

#include "platform/ui/Control.h"

#include <QColor>

class TiloraPageControl : public Control {
public:
    static constexpr int maximumPages = 6;
    static constexpr double dotDiameter = 7;
    static constexpr double dotPitch = 17;
    static constexpr double rowMargin = 10;

    explicit TiloraPageControl(const QRectF& frame = {});

    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);
    int numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(int pages);
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool hides);
    const QColor& inactivePageColor() const { return m_inactivePageColor; }
    void setInactivePageColor(const QColor& color);
    const QColor& activePageColor() const { return m_activePageColor; }
    void setActivePageColor(const QColor& color);

    // Where dot `index` is drawn, in the control's coordinates.
    QRectF dotRect(int index) const;

    void drawRect(QPainter& painter, const QRectF& rect) override;
    void endTrackingWithTouch(const Touch& touch, const Event& event) override;

private:
    int m_currentPage { 0 };
    int m_numberOfPages { 0 };
    bool m_hidesForSinglePage { false };
    QColor m_inactivePageColor { QColor::fromRgbF(1, 1, 1, 0.6) };
    QColor m_activePageColor { QColor::fromRgbF(1, 1, 1, 1.0) };
};
