#pragma once

// An immutable picture in points: pixels with a scale factor, an orientation and, for
// stretchable images, cap insets. Copies share the pixels (QImage is implicitly shared), so
// an Image is passed by value like the phone's image references. A null Image stands for nil.
//
// Drawing honours the orientation (the pixels are stored as decoded; the orientation says how
// they are shown) and, when caps are set, stretches only the middle part.

#include "platform/ui/Geometry.h"

#include <QImage>
#include <QSizeF>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPainter;

enum class ImageOrientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

class Image {
public:
    Image() = default;
    explicit Image(QImage image, double scale = 1.0, ImageOrientation orientation = ImageOrientation::Up);

    // A bundle image by file name ("camera.png"); looked up in the resources folder and its
    // "images" subfolder, ".png" added when the name has no extension. Cached per name.
    static Image named(const std::string& name);
    static Image fromFile(const std::string& path);
    static Image fromData(const std::vector<uint8_t>& bytes);
    // A new picture of `size` points drawn by `draw` (a bitmap canvas at `scale` pixels per point).
    static Image render(const QSizeF& size, const std::function<void(QPainter&)>& draw, double scale = 1.0);
    // Forgets the cache of named images (tests that swap the resources folder).
    static void clearNamedCache();

    bool isNull() const { return m_image.isNull(); }
    explicit operator bool() const { return !isNull(); }

    // Size in points, with the orientation applied (a Left image is as wide as its pixels are high).
    QSizeF size() const;
    double scale() const { return m_scale; }
    ImageOrientation orientation() const { return m_orientation; }
    const QImage& qimage() const { return m_image; }

    // Stretchable images: the caps keep their size, the middle stretches. The phone's
    // left-cap/top-cap form leaves a one-point middle; zero caps stretch the whole axis.
    Image stretchableImage(double leftCapWidth, double topCapHeight) const;
    Image resizableImage(const EdgeInsets& capInsets) const;
    const EdgeInsets& capInsets() const { return m_capInsets; }
    bool isStretchable() const { return m_stretchable; }

    // The pixels redrawn upright (orientation Up), at the same scale.
    Image uprightImage() const;

    void drawInRect(QPainter& painter, const QRectF& rect) const;
    void drawAtPoint(QPainter& painter, const QPointF& point) const;

    std::vector<uint8_t> pngData() const;
    // quality from 0 (smallest) to 1 (best), as the phone's JPEG representation.
    std::vector<uint8_t> jpegData(double quality) const;

    bool operator==(const Image& other) const;

private:
    void drawUpright(QPainter& painter, const QRectF& target, const QRectF& sourcePoints) const;

    QImage m_image;
    double m_scale { 1.0 };
    ImageOrientation m_orientation { ImageOrientation::Up };
    EdgeInsets m_capInsets;
    bool m_stretchable { false };
};
