/*
 * Loads, caches, reorients, draws and encodes Image values. Images loaded by name are kept in a
 * process-wide map behind a mutex, and file names ending in "@2x" load at scale 2. All drawing
 * goes through drawUpright, which maps a rectangle of upright points onto the stored pixels with
 * orientationTransform; drawInRect first cuts stretchable images into nine parts. PNG and JPEG
 * encoding work on the copy that uprightImage returns.
 */
#include "platform/ui/Image.h"

#include "platform/core/Paths.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace {

std::mutex& cacheMutex()
{
    // A function-local static is built on first use, so callers get the same mutex whichever call
    // comes first.
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, Image>& namedCache()
{
    static std::map<std::string, Image> cache;
    return cache;
}

bool swapsAxes(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
        return true;
    default:
        return false;
    }
}

// The transform that maps the stored pixels (w x h) onto the upright picture, as the phone
// defines its eight orientations.
QTransform orientationTransform(ImageOrientation orientation, double w, double h)
{
    QTransform t;
    switch (orientation) {
    // Each case maps stored pixel coordinates to upright ones; for Left, pixel (x, y) lands at (y,
    // w − x), so the upright picture is h wide and w tall.
    case ImageOrientation::Up:
        break;
    case ImageOrientation::UpMirrored:
        t = QTransform(-1, 0, 0, 1, w, 0);
        break;
    case ImageOrientation::Down:
        t = QTransform(-1, 0, 0, -1, w, h);
        break;
    case ImageOrientation::DownMirrored:
        t = QTransform(1, 0, 0, -1, 0, h);
        break;
    case ImageOrientation::Left: // rotated 90 degrees counter-clockwise for display
        t = QTransform(0, -1, 1, 0, 0, w);
        break;
    case ImageOrientation::LeftMirrored:
        t = QTransform(0, 1, 1, 0, 0, 0);
        break;
    case ImageOrientation::Right: // rotated 90 degrees clockwise for display
        t = QTransform(0, 1, -1, 0, h, 0);
        break;
    case ImageOrientation::RightMirrored:
        t = QTransform(0, -1, -1, 0, h, w);
        break;
    }
    return t;
}

Image loadPath(const QString& path)
{
    QImage image(path);
    if (image.isNull())
        return {};
    double scale = 1.0;
    if (QFileInfo(path).completeBaseName().endsWith("@2x"))
        scale = 2.0;
    return Image(std::move(image), scale);
}

}

Image::Image(QImage image, double scale, ImageOrientation orientation)
    : m_image(std::move(image))
    , m_scale(scale > 0 ? scale : 1.0)
    , m_orientation(orientation)
{
}

Image Image::named(const std::string& name)
{
    if (name.empty())
        return {};
    {
        // The lock is released before disk loading, so two threads can both load the same name;
        // the later store wins.
        std::lock_guard lock(cacheMutex());
        if (auto it = namedCache().find(name); it != namedCache().end())
            return it->second;
    }
    QString qname = QString::fromStdString(name);
    QStringList candidates { qname };
    // For "camera" the order tried is "camera", "images/camera", "camera.png",
    // "images/camera.png", stopping at the first that loads.
    if (QFileInfo(qname).suffix().isEmpty())
        candidates << qname + ".png";
    Image found;
    for (const QString& candidate : candidates) {
        for (const QString& folder : { QString(), QStringLiteral("images/") }) {
            QString path = QString::fromStdString(Paths::resourcePath((folder + candidate).toStdString()));
            found = loadPath(path);
            if (!found.isNull())
                break;
        }
        if (!found.isNull())
            break;
    }
    // Failed lookups are not cached, so a missing name is searched for again on every call.
    if (!found.isNull()) {
        std::lock_guard lock(cacheMutex());
        namedCache()[name] = found;
    }
    return found;
}

Image Image::fromFile(const std::string& path) { return loadPath(QString::fromStdString(path)); }

Image Image::fromData(const std::vector<uint8_t>& bytes)
{
    QImage image;
    if (!image.loadFromData(bytes.data(), int(bytes.size())))
        return {};
    // Decoded bytes load at scale 1, orientation Up.
    return Image(std::move(image));
}

Image Image::render(const QSizeF& size, const std::function<void(QPainter&)>& draw, double scale)
{
    // Rounds up and keeps at least one pixel per axis: 10.2 × 5 points at scale 2 gives 21 × 10
    // pixels, and a zero size still yields a non-null image.
    QSize pixels(std::max(1, int(std::ceil(size.width() * scale))), std::max(1, int(std::ceil(size.height() * scale))));
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The draw callback then works in points.
    painter.scale(scale, scale);
    if (draw)
        draw(painter);
    // Painting must finish before the canvas is moved into the Image.
    painter.end();
    return Image(std::move(canvas), scale);
}

void Image::clearNamedCache()
{
    std::lock_guard lock(cacheMutex());
    namedCache().clear();
}

QSizeF Image::size() const
{
    if (isNull())
        return {};
    QSizeF size(m_image.width() / m_scale, m_image.height() / m_scale);
    // 200 × 100 pixels at scale 2 is 100 × 50 points, and 50 × 100 for a Left image.
    return swapsAxes(m_orientation) ? size.transposed() : size;
}

Image Image::stretchableImage(double leftCapWidth, double topCapHeight) const
{
    QSizeF s = size();
    EdgeInsets caps;
    if (leftCapWidth > 0) {
        caps.left = leftCapWidth;
        // For a 21-point-wide image with left cap 10, the right cap is 21 − 10 − 1 = 10, leaving a
        // one-point middle.
        caps.right = std::max(0.0, s.width() - leftCapWidth - 1);
    }
    if (topCapHeight > 0) {
        caps.top = topCapHeight;
        caps.bottom = std::max(0.0, s.height() - topCapHeight - 1);
    }
    return resizableImage(caps);
}

Image Image::resizableImage(const EdgeInsets& capInsets) const
{
    Image copy = *this;
    // The copy shares the pixels; only the cap settings differ.
    copy.m_capInsets = capInsets;
    copy.m_stretchable = true;
    return copy;
}

Image Image::uprightImage() const
{
    if (isNull() || m_orientation == ImageOrientation::Up)
        return *this;
    // Qt's quarter turns and mirroring copy pixels as they are, in the image's own format; a
    // general transform would paint a mirrored quarter turn into a new image with an alpha
    // channel (which a JPEG encoder then flattens into a third copy of a large photo). A turn
    // comes first, so the mirroring works on the new copy in place.
    const auto quarterTurn = [](const QImage& image, qreal degrees) { return image.transformed(QTransform().rotate(degrees)); };
    QImage upright;
    switch (m_orientation) {
    case ImageOrientation::Up:
        break;
    case ImageOrientation::UpMirrored:
        upright = m_image.mirrored(true, false);
        break;
    case ImageOrientation::Down:
        upright = m_image.mirrored(true, true);
        break;
    case ImageOrientation::DownMirrored:
        upright = m_image.mirrored(false, true);
        break;
    case ImageOrientation::Left:
        upright = quarterTurn(m_image, 270);
        break;
    case ImageOrientation::LeftMirrored:
        upright = quarterTurn(m_image, 90).mirrored(true, false);
        break;
    case ImageOrientation::Right:
        upright = quarterTurn(m_image, 90);
        break;
    case ImageOrientation::RightMirrored:
        upright = quarterTurn(m_image, 90).mirrored(false, true);
        break;
    }
    // The result's orientation is Up; the caps carry over unchanged because they were already in
    // upright points.
    Image result(std::move(upright), m_scale);
    result.m_capInsets = m_capInsets;
    result.m_stretchable = m_stretchable;
    return result;
}

void Image::drawUpright(QPainter& painter, const QRectF& target, const QRectF& sourcePoints) const
{
    // sourcePoints is in upright points; draw from the pixels through the orientation.
    if (target.isEmpty() || sourcePoints.isEmpty())
        return;
    if (m_orientation == ImageOrientation::Up) {
        // Upright points are stored pixels here, scaled: source (2, 3, 10, 10) at scale 2 reads
        // pixels (4, 6, 20, 20).
        QRectF source(sourcePoints.x() * m_scale, sourcePoints.y() * m_scale, sourcePoints.width() * m_scale, sourcePoints.height() * m_scale);
        painter.drawImage(target, m_image, source);
        return;
    }
    painter.save();
    // Maps the upright source rectangle onto the target.
    QTransform toTarget = QTransform::fromTranslate(-sourcePoints.x(), -sourcePoints.y())
        * QTransform::fromScale(target.width() / sourcePoints.width(), target.height() / sourcePoints.height())
        * QTransform::fromTranslate(target.x(), target.y());
    // Maps stored pixels to upright points: first down by the scale, then through the orientation.
    QTransform fromPixels = QTransform::fromScale(1 / m_scale, 1 / m_scale)
        * orientationTransform(m_orientation, m_image.width() / m_scale, m_image.height() / m_scale);
    // The whole image is drawn, so the clip keeps only the part that maps into the target.
    painter.setClipRect(target, Qt::IntersectClip);
    // QTransform products apply left to right: pixels to upright points, then to the target, then
    // the painter's existing transform.
    painter.setTransform(fromPixels * toTarget * painter.transform());
    painter.drawImage(QPointF(0, 0), m_image);
    painter.restore();
}

void Image::drawInRect(QPainter& painter, const QRectF& rect) const
{
    if (isNull() || rect.isEmpty())
        return;
    QSizeF s = size();
    if (!m_stretchable) {
        drawUpright(painter, rect, QRectF(QPointF(0, 0), s));
        return;
    }
    // Nine parts; caps shrink proportionally when the target is smaller than both caps.
    EdgeInsets caps = m_capInsets;
    double horizontalCaps = caps.left + caps.right;
    if (horizontalCaps > rect.width() && horizontalCaps > 0) {
        // Caps of 10 + 10 in a 15-wide target become 7.5 each, leaving no middle.
        caps.left *= rect.width() / horizontalCaps;
        caps.right *= rect.width() / horizontalCaps;
    }
    double verticalCaps = caps.top + caps.bottom;
    if (verticalCaps > rect.height() && verticalCaps > 0) {
        caps.top *= rect.height() / verticalCaps;
        caps.bottom *= rect.height() / verticalCaps;
    }
    // Source edges use the image's own caps while target edges use the shrunk ones, so each cap is
    // scaled down whole rather than cut.
    const double sx[4] = { 0, m_capInsets.left, s.width() - m_capInsets.right, s.width() };
    const double sy[4] = { 0, m_capInsets.top, s.height() - m_capInsets.bottom, s.height() };
    const double tx[4] = { rect.left(), rect.left() + caps.left, rect.right() - caps.right, rect.right() };
    const double ty[4] = { rect.top(), rect.top() + caps.top, rect.bottom() - caps.bottom, rect.bottom() };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            QRectF source(QPointF(sx[column], sy[row]), QPointF(sx[column + 1], sy[row + 1]));
            QRectF target(QPointF(tx[column], ty[row]), QPointF(tx[column + 1], ty[row + 1]));
            // Parts of zero size, such as those beside zero caps, are skipped by drawUpright's
            // emptiness check.
            drawUpright(painter, target, source);
        }
    }
}

void Image::drawAtPoint(QPainter& painter, const QPointF& point) const
{
    drawInRect(painter, QRectF(point, size()));
}

namespace {
std::vector<uint8_t> encode(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null image or a failed save yields an empty vector; PNG passes quality −1, Qt's default.
    if (image.isNull() || !image.save(&buffer, format, quality))
        return {};
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
}

std::vector<uint8_t> Image::pngData() const { return encode(uprightImage().m_image, "PNG", -1); }

std::vector<uint8_t> Image::jpegData(double quality) const
{
    QImage upright = uprightImage().m_image;
    // JPEG has no alpha: flatten on white as the phone's encoder does for opaque output.
    if (upright.hasAlphaChannel()) {
        QImage flat(upright.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, upright);
        painter.end();
        // The flattened copy replaces the upright one.
        upright = flat;
    }
    // Truncates before clamping: 0.85 becomes 85, 0.999 becomes 99, and values outside 0 to 1
    // clamp to 0 or 100.
    return encode(upright, "JPEG", std::clamp(int(quality * 100), 0, 100));
}

bool Image::operator==(const Image& other) const
{
    // cacheKey compares shared pixel data, not pixel content, so two separate loads of the same
    // file compare unequal.
    return m_image.cacheKey() == other.m_image.cacheKey() && m_scale == other.m_scale && m_orientation == other.m_orientation
        && m_capInsets == other.m_capInsets && m_stretchable == other.m_stretchable;
}
