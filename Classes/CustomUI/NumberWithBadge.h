#pragma once

// The grey-blue pill with a white count that a folder row shows for the number of items in
// the folder. The pill is centred in the view and as wide as the text plus one text height.

#include "platform/ui/View.h"

class NumberWithBadge : public View {
public:
    explicit NumberWithBadge(const QRectF& frame);

    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }
    // Sets the count and asks for the pill to be drawn again.
    void drawWithCount(int count);

    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    int m_count { 0 };
};
