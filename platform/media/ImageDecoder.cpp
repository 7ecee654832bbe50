#include "platform/media/ImageDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>

namespace {

Value::Data encode(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (image.isNull() || !writer.write(image))
        return {};
    return Value::Data(bytes.begin(), bytes.end());
}

}

QImage ImageDecoder::decode(const std::string& path)
{
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    return reader.read();
}

QImage ImageDecoder::decodeScaled(const std::string& path, int length, Side side)
{
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    // The stored size, before the orientation is applied; a quarter turn swaps the sides but
    // not which one is shorter, so the scale comes out the same.
    QSize stored = reader.size();
    if (length > 0 && stored.isValid() && !stored.isEmpty()) {
        int reference = side == Side::Shorter ? std::min(stored.width(), stored.height())
                                              : std::max(stored.width(), stored.height());
        double scale = double(length) / reference;
        QSize scaled(std::max(1, int(std::lround(stored.width() * scale))),
            std::max(1, int(std::lround(stored.height() * scale))));
        reader.setScaledSize(scaled);
    }
    return reader.read();
}

QImage ImageDecoder::decodeFitting(const std::string& path, int maxLength)
{
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    QSize stored = reader.size();
    int longer = std::max(stored.width(), stored.height());
    if (maxLength > 0 && stored.isValid() && longer > maxLength) {
        double scale = double(maxLength) / longer;
        reader.setScaledSize(QSize(std::max(1, int(std::lround(stored.width() * scale))),
            std::max(1, int(std::lround(stored.height() * scale)))));
    }
    return reader.read();
}

QImage ImageDecoder::decodeReduced(const std::string& path, int minimumLength)
{
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const int longer = std::max(stored.width(), stored.height());
    int factor = 1;
    while (factor < 8 && minimumLength > 0 && longer / (factor * 2) >= minimumLength)
        factor *= 2;
    if (factor > 1 && stored.isValid()) {
        // The exact size the decoder's own reduction gives, so nothing is scaled after it.
        reader.setScaledSize(QSize((stored.width() + factor - 1) / factor, (stored.height() + factor - 1) / factor));
    }
    return reader.read();
}

QSize ImageDecoder::imageSize(const std::string& path)
{
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    QSize size = reader.size();
    if (!size.isValid())
        return {};
    // A quarter turn in the picture's orientation tag shows it the other way round.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    return size;
}

Value::Data ImageDecoder::pngData(const QImage& image)
{
    return encode(image, "png", -1);
}

Value::Data ImageDecoder::jpegData(const QImage& image, int quality)
{
    return encode(image, "jpeg", quality);
}
