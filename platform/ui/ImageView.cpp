/*
 * Draws one Image, or its highlighted alternative while highlighted, placed inside the view by the
 * content mode. Each setter asks for a redraw; drawRect picks the image, placeImage computes where
 * it goes, and Image::drawInRect draws it there. The view takes no touches and is not opaque, so
 * what lies beneath shows around the image.
 */
#include "platform/ui/ImageView.h"

#include <QPainter>

ImageView::ImageView(const QRectF& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
    setOpaque(false);
}

ImageView::ImageView(const Image& image)
    : ImageView(QRectF(QPointF(0, 0), image.size()))
{
    // The frame takes the image's size in points at the origin.
    m_image = image;
}

void ImageView::setImage(const Image& image)
{
    m_image = image;
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(const Image& image)
{
    m_highlightedImage = image;
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    setNeedsDisplay();
}

// The proposed size is ignored; the image's own size fits.
QSizeF ImageView::sizeThatFits(const QSizeF&) const { return m_image.size(); }

QRectF ImageView::placeImage(const QSizeF& imageSize, const QRectF& bounds, ContentMode mode)
{
    // An empty image size returns an empty rectangle, keeping the aspect modes from dividing by
    // zero.
    if (imageSize.isEmpty())
        return {};
    double w = imageSize.width();
    double h = imageSize.height();
    auto centred = [&](double width, double height) {
        return QRectF(bounds.left() + (bounds.width() - width) / 2, bounds.top() + (bounds.height() - height) / 2, width, height);
    };
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return bounds;
    case ContentMode::ScaleAspectFit: {
        // A 200 × 100 image in 100 × 100 gets k = 0.5, so 100 × 50 at y 25; aspect fill takes k =
        // 1, so 200 × 100 at x −50, spilling past both sides.
        double k = std::min(bounds.width() / w, bounds.height() / h);
        return centred(w * k, h * k);
    }
    case ContentMode::ScaleAspectFill: {
        double k = std::max(bounds.width() / w, bounds.height() / h);
        return centred(w * k, h * k);
    }
    case ContentMode::Center:
        // The natural size is kept, so a larger image gets a negative offset and spills out
        // evenly.
        return centred(w, h);
    case ContentMode::Top:
        return { bounds.left() + (bounds.width() - w) / 2, bounds.top(), w, h };
    case ContentMode::Bottom:
        return { bounds.left() + (bounds.width() - w) / 2, bounds.bottom() - h, w, h };
    case ContentMode::Left:
        return { bounds.left(), bounds.top() + (bounds.height() - h) / 2, w, h };
    case ContentMode::Right:
        return { bounds.right() - w, bounds.top() + (bounds.height() - h) / 2, w, h };
    case ContentMode::TopLeft:
        return { bounds.left(), bounds.top(), w, h };
    case ContentMode::TopRight:
        return { bounds.right() - w, bounds.top(), w, h };
    case ContentMode::BottomLeft:
        return { bounds.left(), bounds.bottom() - h, w, h };
    case ContentMode::BottomRight:
        return { bounds.right() - w, bounds.bottom() - h, w, h };
    }
    // Reached only by a value outside the listed modes.
    return bounds;
}

void ImageView::drawRect(QPainter& painter, const QRectF& rect)
{
    // Highlighted falls back to the normal image when no highlighted one is set.
    const Image& image = m_highlighted && !m_highlightedImage.isNull() ? m_highlightedImage : m_image;
    if (image.isNull())
        return;
    image.drawInRect(painter, placeImage(image.size(), rect, contentMode()));
}
