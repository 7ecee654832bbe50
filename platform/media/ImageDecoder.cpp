#include "platform/media/ImageDecoder.h"

#include "platform/media/DecodeBudget.h"
#include "platform/media/JpegFrameHeader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Pictures up to this size are read whole before decoding; larger ones (panoramas, huge
// PNGs) are decoded straight from the file so memory stays bounded.
constexpr qint64 kWholeFileLimit = qint64(64) << 20;

// Qt checks every image a reader allocates against one process-wide limit; it is set here,
// while the program starts and before any thread reads a picture, to the same bound.
[[maybe_unused]] const bool allocationLimitSet = [] {
    QImageReader::setAllocationLimit(int(ImageDecoder::maximumDecodedBytes >> 20));
    return true;
}();

// A picture is counted at no fewer than four bytes a pixel, whatever its file stores.
qint64 decodedBytesPerPixel(QImage::Format format)
{
    qint64 bytesPerPixel = 4;
    if (format != QImage::Format_Invalid)
        bytesPerPixel = std::max<qint64>(bytesPerPixel, (QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8);
    return bytesPerPixel;
}

qint64 pixelCount(const QSize& size) { return size.isValid() ? qint64(size.width()) * size.height() : 0; }

// The reduction the JPEG library decodes at for a scaled read: the largest of 1/2, 1/4 and 1/8
// that still gives at least the asked size. Qt judges it from the sides' ratios; taking the
// shorter stored side against the longer asked one never picks a larger reduction than Qt
// does, so the estimate errs on the large side.
int jpegReduction(const QSize& stored, const QSize& scaled)
{
    const int longerAsked = std::max(scaled.width(), scaled.height());
    if (longerAsked <= 0)
        return 1;
    const int ratio = std::min(stored.width(), stored.height()) / longerAsked;
    int reduction = 1;
    while (reduction < 8 && ratio >= reduction * 2)
        reduction *= 2;
    return reduction;
}

// A reader over a picture file. libjpeg takes its fast Huffman path only while a few
// kilobytes of the file lie ahead of it in memory; fed from a file, Qt's handler refills it
// 4 KiB at a time, which keeps it on the slow path for most of every photo. Given an
// in-memory buffer the handler hands over the whole file at once, and the same photo
// decodes in markedly less time.
class PictureReader {
public:
    explicit PictureReader(const std::string& path, bool upright = true)
    {
        QFile file(QString::fromStdString(path));
        if (file.open(QIODevice::ReadOnly) && file.size() > 0 && file.size() <= kWholeFileLimit) {
            m_bytes = file.readAll();
            m_buffer.setBuffer(&m_bytes);
            m_buffer.open(QIODevice::ReadOnly);
            // No format named: the content decides, whatever the file's name says.
            m_reader.setDevice(&m_buffer);
        } else {
            m_reader.setFileName(QString::fromStdString(path));
        }
        m_reader.setAutoTransform(upright);
        m_storedSize = m_reader.size();
    }
    PictureReader(const PictureReader&) = delete;
    PictureReader& operator=(const PictureReader&) = delete;

    // The size the header claims, before the orientation is applied.
    QSize storedSize() const { return m_storedSize; }
    void setScaledSize(const QSize& size) { m_reader.setScaledSize(size); }
    // A null image, without decoding, for a picture the header shows to be over the bound or
    // too large for the process's decode budget even alone; otherwise decoded once the budget
    // has room for it beside the other decodes under way.
    QImage read()
    {
        if (!ImageDecoder::fitsDecodingBound(m_storedSize, m_reader.imageFormat()))
            return {};
        auto room = DecodeBudget::processWide().reserve(heldWhileDecoding());
        if (!room)
            return {};
        return m_reader.read();
    }

private:
    std::optional<JpegFrameHeader> jpegFrameHeader()
    {
        if (m_reader.format() != "jpeg")
            return std::nullopt;
        if (!m_bytes.isEmpty()) {
            QBuffer header(&m_bytes);
            header.open(QIODevice::ReadOnly);
            return JpegFrameHeader::read(header);
        }
        QFile file(m_reader.fileName());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return JpegFrameHeader::read(file);
    }

    // What the decode holds at its height: the picture at the size it is decoded at, the
    // scaled result beside it, an upright copy when the picture is turned, and a progressive
    // JPEG's coefficients for the whole picture.
    qint64 heldWhileDecoding()
    {
        const auto jpeg = jpegFrameHeader();
        const QSize output = m_reader.scaledSize().isValid() ? m_reader.scaledSize() : m_storedSize;
        qint64 pixels = pixelCount(output);
        if (output != m_storedSize) {
            // JPEG reduces while decoding; every other format is decoded whole, then scaled.
            const int reduction = jpeg ? jpegReduction(m_storedSize, output) : 1;
            pixels += pixelCount(QSize((m_storedSize.width() + reduction - 1) / reduction,
                (m_storedSize.height() + reduction - 1) / reduction));
        }
        if (m_reader.autoTransform() && m_reader.transformation() != QImageIOHandler::TransformationNone)
            pixels += pixelCount(output);
        return pixels * decodedBytesPerPixel(m_reader.imageFormat()) + (jpeg ? jpeg->wholePictureCoefficientBytes() : 0);
    }

    QByteArray m_bytes;
    QBuffer m_buffer;
    QImageReader m_reader;
    QSize m_storedSize;
};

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

bool ImageDecoder::fitsDecodingBound(const QSize& size, QImage::Format format)
{
    if (!size.isValid() || size.isEmpty())
        return false;
    const qint64 bytesPerPixel = decodedBytesPerPixel(format);
    // Both sides are below 2^31, so their product cannot overflow; times eight it could.
    return qint64(size.width()) * size.height() <= maximumDecodedBytes / bytesPerPixel;
}

QImage ImageDecoder::decode(const std::string& path)
{
    return PictureReader(path).read();
}

QImage ImageDecoder::decodeAsStored(const std::string& path)
{
    return PictureReader(path, false).read();
}

QImage ImageDecoder::decodeScaled(const std::string& path, int length, Side side)
{
    PictureReader picture(path);
    // The stored size, before the orientation is applied; a quarter turn swaps the sides but
    // not which one is shorter, so the scale comes out the same.
    QSize stored = picture.storedSize();
    if (length > 0 && stored.isValid() && !stored.isEmpty()) {
        int reference = side == Side::Shorter ? std::min(stored.width(), stored.height())
                                              : std::max(stored.width(), stored.height());
        double scale = double(length) / reference;
        QSize scaled(std::max(1, int(std::lround(stored.width() * scale))),
            std::max(1, int(std::lround(stored.height() * scale))));
        picture.setScaledSize(scaled);
    }
    return picture.read();
}

QImage ImageDecoder::decodeFitting(const std::string& path, int maxLength)
{
    PictureReader picture(path);
    QSize stored = picture.storedSize();
    int longer = std::max(stored.width(), stored.height());
    if (maxLength > 0 && stored.isValid() && longer > maxLength) {
        double scale = double(maxLength) / longer;
        picture.setScaledSize(QSize(std::max(1, int(std::lround(stored.width() * scale))),
            std::max(1, int(std::lround(stored.height() * scale)))));
    }
    return picture.read();
}

QImage ImageDecoder::decodeReduced(const std::string& path, int minimumLength)
{
    PictureReader picture(path);
    const QSize stored = picture.storedSize();
    const int longer = std::max(stored.width(), stored.height());
    int factor = 1;
    while (factor < 8 && minimumLength > 0 && longer / (factor * 2) >= minimumLength)
        factor *= 2;
    if (factor > 1 && stored.isValid()) {
        // The exact size the decoder's own reduction gives, so nothing is scaled after it.
        picture.setScaledSize(QSize((stored.width() + factor - 1) / factor, (stored.height() + factor - 1) / factor));
    }
    return picture.read();
}

QSize ImageDecoder::imageSize(const std::string& path)
{
    // The header alone is read: the file is not worth reading whole.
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

namespace {

// zlib's middle level: thumbnails come out a few percent larger than at its default and are
// written in a third of the time.
constexpr int kPngQuality = 50;

// An image with an alpha channel none of whose pixels is transparent; such a one is written
// without the channel, which is smaller and quicker to compress.
bool isOpaqueWithAlphaChannel(const QImage& image)
{
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

}

Value::Data ImageDecoder::pngData(const QImage& image)
{
    if (isOpaqueWithAlphaChannel(image))
        return encode(image.convertToFormat(QImage::Format_RGB32), "png", kPngQuality);
    return encode(image, "png", kPngQuality);
}

Value::Data ImageDecoder::jpegData(const QImage& image, int quality)
{
    return encode(image, "jpeg", quality);
}
