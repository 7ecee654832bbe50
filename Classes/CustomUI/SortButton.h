#pragma once

// The up/down toggle of a sort-order row: it shows the row's direction and knows its row.

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

class SortButton : public Button {
public:
    explicit SortButton(const QRectF& frame = {});

    bool isAscending() const { return m_ascending; }
    // Shows the up image for ascending and the down image otherwise, pressed or not.
    void setAscending(bool ascending);
    unsigned index() const { return m_index; }
    void setIndex(unsigned index) { m_index = index; }
    const Image& upImage() const { return m_upImage; }
    void setUpImage(const Image& image) { m_upImage = image; }
    const Image& downImage() const { return m_downImage; }
    void setDownImage(const Image& image) { m_downImage = image; }

private:
    bool m_ascending { true };
    unsigned m_index { 0 };
    Image m_upImage;
    Image m_downImage;
};
