#pragma once

// Shows an image in its bounds by its content mode (scale to fill by default; aspect fit,
// aspect fill, centre and the edge placements). Stretchable images stretch their middle only.
// Like the phone's, it takes no touches by default, so taps reach the views under it.

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

class ImageView : public View {
public:
    explicit ImageView(const QRectF& frame = {});
    // Sized to the image.
    explicit ImageView(const Image& image);

    const Image& image() const { return m_image; }
    void setImage(const Image& image);
    const Image& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(const Image& image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

    // Where an image of `imageSize` goes in `bounds` for a content mode.
    static QRectF placeImage(const QSizeF& imageSize, const QRectF& bounds, ContentMode mode);

private:
    Image m_image;
    Image m_highlightedImage;
    bool m_highlighted { false };
};
