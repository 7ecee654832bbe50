#include "tests/support/MediaFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace {

// Making a clip takes well under a second of work, but on a machine busy with ten processes a
// core that second stretches far: this only catches an ffmpeg that hangs.
constexpr int kFfmpegDeadlineMs = 600'000;

bool runFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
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
    QStringList arguments { "-v", "error", "-y", "-f", "lavfi", "-i", QString("sine=frequency=440:sample_rate=8000:duration=%1").arg(seconds),
        "-ac", "1" };
    if (!title.empty())
        arguments << "-metadata" << QString("title=%1").arg(QString::fromStdString(title));
    arguments << QString::fromStdString(path);
    return runFfmpeg(arguments);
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
    arguments << "-filter_complex" << QString("%1concat=n=%2:v=1:a=0").arg(inputs).arg(colours.size());
    QString lower = QString::fromStdString(path).toLower();
    if (lower.endsWith(".mp4") || lower.endsWith(".mov") || lower.endsWith(".m4v"))
        arguments << "-c:v" << "libx264" << "-preset" << "ultrafast" << "-pix_fmt" << "yuv420p";
    else
        arguments << "-c:v" << "mpeg4" << "-q:v" << "5";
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
    tiff.append(char(0)).append(char(orientation)).append("\x00\x00", 2);
    tiff.append("\x00\x00\x00\x00", 4);         // no next IFD
    QByteArray app1("Exif\x00\x00", 6);
    app1.append(tiff);
    QByteArray segment("\xff\xe1", 2);
    int length = int(app1.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(app1);
    jpeg.insert(2, segment);
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size();
}

QColor centreColour(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

bool similarColours(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}
