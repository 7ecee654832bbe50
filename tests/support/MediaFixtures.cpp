/*
 * Makes media for tests, mostly by running ffmpeg: tone clips, one-colour pictures in many
 * formats, and videos of colour segments joined end to end. Qt encodes the rest in memory, and
 * their bytes are then patched: a JPEG cut in half, a JPEG given an Exif orientation segment, and
 * small PNG or JPEG images whose headers claim a far larger size. The last helpers compare decoded
 * pictures by the colour at their centre.
 */
#include "tests/support/MediaFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>

#include <array>
#include <cstdint>

#include <cstdio>

namespace {

// Making a clip takes well under a second of work, but on a machine busy with ten processes a
// core that second stretches far: this only catches an ffmpeg that hangs.
constexpr int kFfmpegDeadlineMs = 600'000;

bool runFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    // ffmpeg is looked up on PATH; if it fails to start, the wait fails and that is reported like
    // any other failure.
    ffmpeg.start("ffmpeg", arguments);
    if (!ffmpeg.waitForFinished(kFfmpegDeadlineMs) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        return false;
    }
    return true;
}

}

bool makeTestSong(const std::string& path, double seconds, const std::string& title)
{
    // A 440 Hz mono tone at 8000 samples per second; ffmpeg picks the container from the extension
    // of path.
    QStringList arguments { "-v", "error", "-y", "-f", "lavfi", "-i", QString("sine=frequency=440:sample_rate=8000:duration=%1").arg(seconds),
        "-ac", "1" };
    if (!title.empty())
        arguments << "-metadata" << QString("title=%1").arg(QString::fromStdString(title));
    arguments << QString::fromStdString(path);
    return runFfmpeg(arguments);
}

bool makeTestPicture(const std::string& path, const char* codec, const char* pixelFormat, const QSize& size,
    const QColor& colour)
{
    // colour.name() is "#rrggbb", so for QColor(200, 40, 40) at 4 x 3 the source reads
    // "color=c=0xc82828:s=4x3".
    const QString source = QString("color=c=0x%1:s=%2x%3").arg(colour.name().mid(1)).arg(size.width()).arg(size.height());
    return runFfmpeg({ "-v", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v", "1", "-c:v", codec, "-pix_fmt",
        pixelFormat, "-f", "image2", "-update", "1", QString::fromStdString(path) });
}

std::vector<PictureKindSample> everyPictureKindSample()
{
    // Each entry gives an extension, an encoder, a pixel format and a colour; no two colours are
    // alike.
    return {
        { "png", "png", "rgb24", QColor(200, 40, 40) },
        { "jpg", "mjpeg", "yuvj420p", QColor(40, 160, 60) },
        { "JPEG", "mjpeg", "yuvj420p", QColor(40, 60, 200) },
        { "bmp", "bmp", "bgr24", QColor(220, 200, 40) },
        { "bmpf", "bmp", "bgr24", QColor(40, 200, 200) },
        { "tiff", "tiff", "rgb24", QColor(200, 40, 200) },
        { "tif", "tiff", "rgb48le", QColor(240, 130, 20) },
        // Three bits of red: full red keeps its colour.
        { "gif", "gif", "rgb8", QColor(255, 0, 0) },
    };
}

QImage detailedPicture(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256);
    }
    return image;
}

bool writeJpegCutShort(const std::string& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!detailedPicture(QSize(400, 300)).save(&buffer, "JPEG", 95))
        return false;
    QFile file(QString::fromStdString(path));
    // Only the first half of the encoded bytes is written, so the file stops partway through.
    const QByteArray half = bytes.left(bytes.size() / 2);
    return file.open(QIODevice::WriteOnly) && file.write(half) == half.size();
}

bool makeTestVideo(const std::string& path, const std::vector<std::string>& colours, double secondsEach, int width,
    int height)
{
    QStringList arguments { "-v", "error", "-y" };
    QString size = QString("%1x%2").arg(width).arg(height);
    for (const auto& colour : colours)
        arguments << "-f" << "lavfi" << "-i" << QString("color=c=%1:s=%2:r=25:d=%3").arg(QString::fromStdString(colour), size).arg(secondsEach);
    QString inputs;
    for (size_t i = 0; i < colours.size(); ++i)
        inputs += QString("[%1:v]").arg(i);
    // With two colours the filter reads "[0:v][1:v]concat=n=2:v=1:a=0": the segments play in
    // order, video only.
    arguments << "-filter_complex" << QString("%1concat=n=%2:v=1:a=0").arg(inputs).arg(colours.size());
    QString lower = QString::fromStdString(path).toLower();
    // The extension picks the encoder: H.264 in yuv420p for the MP4 family, MPEG-4 Part 2
    // otherwise.
    if (lower.endsWith(".mp4") || lower.endsWith(".mov") || lower.endsWith(".m4v"))
        arguments << "-c:v" << "libx264" << "-preset" << "ultrafast" << "-pix_fmt" << "yuv420p";
    else
        arguments << "-c:v" << "mpeg4" << "-q:v" << "5";
    // -g 5 allows at most 5 frames between key frames, 0.2 s at 25 frames per second.
    arguments << "-g" << "5" << QString::fromStdString(path);
    return runFfmpeg(arguments);
}

bool writeJpegWithOrientation(const std::string& path, const QImage& image, int orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "jpeg", 95) || jpeg.size() < 2)
        return false;
    // APP1 "Exif": a big-endian TIFF header and one IFD with the orientation entry.
    QByteArray tiff;
    tiff.append("MM\x00\x2a", 4);
    tiff.append("\x00\x00\x00\x08", 4);         // first IFD at offset 8
    tiff.append("\x00\x01", 2);                 // one entry
    tiff.append("\x01\x12\x00\x03", 4);         // tag 0x0112 (orientation), type SHORT
    tiff.append("\x00\x00\x00\x01", 4);         // count 1
    // The SHORT value sits in the first two bytes of the 4-byte value field, big-endian, so
    // orientation must fit in one byte.
    tiff.append(char(0)).append(char(orientation)).append("\x00\x00", 2);
    tiff.append("\x00\x00\x00\x00", 4);         // no next IFD
    QByteArray app1("Exif\x00\x00", 6);
    app1.append(tiff);
    QByteArray segment("\xff\xe1", 2);
    // The length counts itself and the payload but not the marker: 6 bytes of Exif header plus 26
    // of TIFF make 32, so 34.
    int length = int(app1.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(app1);
    // Offset 2 is right after the start-of-image marker, ahead of every segment Qt wrote.
    jpeg.insert(2, segment);
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size();
}

bool writeLargePhoto(const std::string& path, const QSize& size, int orientation)
{
    QImage photo(size, QImage::Format_RGB32);
    photo.fill(largePhotoRest);
    // The temporary painter ends at the semicolon, so the top-left quarter is painted before the
    // photo is encoded.
    QPainter(&photo).fillRect(0, 0, size.width() / 2, size.height() / 2, largePhotoCorner);
    return writeJpegWithOrientation(path, photo, orientation);
}

namespace {

void putBigEndian(QByteArray& bytes, qsizetype at, uint32_t value, int length)
{
    // Most significant byte first, over bytes already there; the caller must keep the range inside
    // the array.
    for (int i = 0; i < length; ++i)
        bytes[at + i] = char((value >> (8 * (length - 1 - i))) & 0xff);
}

uint32_t crc32(const QByteArray& bytes, qsizetype from, qsizetype length)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> made {};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    uint32_t crc = 0xffffffffu;
    for (qsizetype i = from; i < from + length; ++i)
        crc = table[(crc ^ uint8_t(bytes[i])) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

// The size fields of the frame header (SOF0 to SOF2): height, then width.
bool claimJpegSize(QByteArray& jpeg, const QSize& claimed)
{
    // Walks the segments from offset 2, skipping each by its two-byte length plus the two marker
    // bytes; a non-0xff byte where a marker should be, or no frame header at all, gives false.
    for (qsizetype at = 2; at + 9 < jpeg.size();) {
        if (uint8_t(jpeg[at]) != 0xff)
            return false;
        const uint8_t marker = uint8_t(jpeg[at + 1]);
        if (marker >= 0xc0 && marker <= 0xc2) {
            // After the marker, the length and the precision byte, height is at offset 5 and width
            // at 7.
            putBigEndian(jpeg, at + 5, uint32_t(claimed.height()), 2);
            putBigEndian(jpeg, at + 7, uint32_t(claimed.width()), 2);
            return true;
        }
        at += 2 + ((uint8_t(jpeg[at + 2]) << 8) | uint8_t(jpeg[at + 3]));
    }
    return false;
}

// The IHDR chunk comes first, after the 8-byte signature: width and height, then its CRC.
void claimPngSize(QByteArray& png, const QSize& claimed)
{
    putBigEndian(png, 16, uint32_t(claimed.width()), 4);
    putBigEndian(png, 20, uint32_t(claimed.height()), 4);
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is stored
    // at 12 + 17 = 29.
    putBigEndian(png, 29, crc32(png, 12, 17), 4);
}

}

bool writeDecompressionBomb(const std::string& path, const char* format, const QSize& claimed, bool progressive)
{
    // Only the size fields are changed afterwards, so the file stays as small as this 16 x 16
    // seed.
    QImage seed(16, 16, QImage::Format_RGB32);
    seed.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(seed))
        return false;
    // Any format other than png goes the JPEG way, which fails when no frame header is found.
    if (QByteArray(format) == "png")
        claimPngSize(bytes, claimed);
    else if (!claimJpegSize(bytes, claimed))
        return false;
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QColor centreColour(const QImage& image)
{
    // Integer halves: a 5 x 5 image is sampled at (2, 2).
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

bool similarColours(const QColor& a, const QColor& b, int tolerance)
{
    // Alpha is ignored; with tolerance 10, (200, 40, 40) and (205, 35, 48) match.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}
