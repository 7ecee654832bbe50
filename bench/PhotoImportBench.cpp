// What a phone photo costs on its way into the vault, in peak memory and time: the stored
// pixels, the upright redraw of a portrait photo and the JPEG at the import's quality, as the
// camera-roll import runs them; beside it Qt's reader alone decoding the same photo upright,
// the least any import can hold. And what a decompression bomb's thumbnail costs through the
// platform's decoder, beside Qt's reader asked for the same thumbnail.
// bench/photo-import-bench makes the pictures and runs it.
//
// Usage: PhotoImportBench import|decode PHOTO
//        PhotoImportBench thumbnail|reader-thumbnail PICTURE
//        PhotoImportBench make-bomb PATH WIDTH HEIGHT
// Prints peak_mb=<the process's peak resident memory> and ms=<the work's wall time>.

#include "platform/core/Clock.h"
#include "platform/media/AssetRepresentation.h"
#include "platform/media/ImageDecoder.h"
#include "tests/support/MediaFixtures.h"

#include <QGuiApplication>
#include <QImageReader>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int thumbnailSide = 100;

double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The import's steps for a photo held in portrait (the worst case: the redraw is a second
// copy); answers the JPEG's size.
size_t importSteps(const std::string& path)
{
    const AssetRepresentation representation(path);
    QImage pixels = representation.fullResolutionImage();
    if (pixels.isNull())
        return 0;
    Image upright = Image(std::move(pixels), representation.scale(), ImageOrientation::Right).uprightImage();
    return upright.jpegData(0.7).size();
}

QImage readerThumbnail(const std::string& path)
{
    QImageReader reader(QString::fromStdString(path));
    const QSize size = reader.size();
    const int shorter = std::min(size.width(), size.height());
    if (shorter > 0)
        reader.setScaledSize(size * (double(thumbnailSide) / shorter));
    return reader.read();
}

}

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const std::string mode = argc > 2 ? argv[1] : "";
    const std::string path = argc > 2 ? argv[2] : "";
    if (mode == "make-bomb" && argc > 4)
        return writeDecompressionBomb(path, "jpeg", QSize(std::stoi(argv[3]), std::stoi(argv[4])), true) ? 0 : 1;

    const double start = Clock::now();
    bool done = false;
    if (mode == "import") {
        done = importSteps(path) > 0;
    } else if (mode == "decode") {
        QImageReader reader(QString::fromStdString(path));
        reader.setAutoTransform(true);
        done = !reader.read().isNull();
    } else if (mode == "thumbnail" || mode == "reader-thumbnail") {
        // The cost is measured whatever comes out: a bomb's thumbnail is refused.
        if (mode == "thumbnail")
            ImageDecoder::decodeScaled(path, thumbnailSide, ImageDecoder::Side::Shorter);
        else
            readerThumbnail(path);
        done = true;
    } else {
        std::fprintf(stderr, "usage: %s import|decode|thumbnail|reader-thumbnail PICTURE, or make-bomb PATH WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const double milliseconds = (Clock::now() - start) * 1000;
    if (!done) {
        std::fprintf(stderr, "the photo did not decode\n");
        return 1;
    }
    std::printf("peak_mb=%.0f ms=%.0f\n", peakMegabytes(), milliseconds);
    return 0;
}
