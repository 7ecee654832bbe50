#pragma once

// A row of page dots, the current one bright. A tap left of the current dot goes one page
// back, right of it one page on, and sends value-changed. With deferred display the dots keep
// showing the old page until updateCurrentPageDisplay().

#include "platform/ui/Control.h"

class PageControl : public Control {
public:
    static constexpr double dotDiameter = 6;
    static constexpr double dotSpacing = 10;

    explicit PageControl(const QRectF& frame = {});

    int numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool hides);
    bool defersCurrentPageDisplay() const { return m_defersCurrentPageDisplay; }
    void setDefersCurrentPageDisplay(bool defers) { m_defersCurrentPageDisplay = defers; }
    void updateCurrentPageDisplay();
    int displayedPage() const { return m_displayedPage; }

    static QSizeF sizeForNumberOfPages(int pages);
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void endTrackingWithTouch(const Touch& touch, const Event& event) override;

private:
    int m_numberOfPages { 0 };
    int m_currentPage { 0 };
    int m_displayedPage { 0 };
    bool m_hidesForSinglePage { false };
    bool m_defersCurrentPageDisplay { false };
};
