// Benchmarks of the vault store: loading a large vault, thumbnails of photos and one frame of
// a video. bench/vault-bench makes the data and runs this side by side with find,
// vipsthumbnail and ffmpegthumbnailer; see there for the modes.

#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/Utils.h"
#include "platform/core/AtomicFileWriter.h"
#include "platform/core/DeviceIdentifier.h"
#include "platform/core/FileSystem.h"
#include "platform/core/KeyedArchive.h"
#include "platform/core/Paths.h"
#include "platform/media/ImageDecoder.h"
#include "platform/media/VideoFrameGrabber.h"
#include "tests/support/MediaFixtures.h"

#include <QGuiApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

void writeBytes(const std::string& path, const Value::Data& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Peak resident memory of this process in MB.
double peakResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// A vault of `folders` folders (top-level folders of 20 subfolders each) with `filesPerFolder`
// files each: 40 % pictures and 20 % videos, all with thumbnails (and durations) already made,
// the rest text and PDF files.
int makeVault(int folders, int filesPerFolder)
{
    QImage thumbnail(100, 100, QImage::Format_RGB32);
    thumbnail.fill(Qt::darkGreen);
    const Value::Data png = ImageDecoder::pngData(thumbnail);
    KeyedArchiver duration;
    duration.encode("Duration", 95);
    const Value::Data durationBytes = duration.finish();
    KeyedArchiver preferences;
    preferences.encode("ViewMode", 1);
    preferences.encode("SortOrder", 0);
    const Value::Data preferencesBytes = preferences.finish();

    const std::string root = FileManager::rootDirectoryPath();
    const std::string thumbs = FileManager::thumbnailsFolderName();
    int files = 0;
    for (int f = 0; f < folders; ++f) {
        std::string folder = FileSystem::join(root, "Album " + std::to_string(f / 20));
        if (f % 20)
            folder = FileSystem::join(folder, "Day " + std::to_string(f % 20));
        FileSystem::createDirectory(FileSystem::join(folder, thumbs));
        writeBytes(FileSystem::join(folder, FileManager::directoryPreferencesFileName()), preferencesBytes);
        for (int i = 0; i < filesPerFolder; ++i, ++files) {
            int kind = i % 10;
            std::string name = "file " + std::to_string(i);
            if (kind < 4) {
                name = "IMG_" + std::to_string(i) + ".jpg";
                writeBytes(FileSystem::join(FileSystem::join(folder, thumbs), name), png);
            } else if (kind < 6) {
                name = "video_" + std::to_string(i) + ".mp4";
                writeBytes(FileSystem::join(FileSystem::join(folder, thumbs), name), png);
                writeBytes(FileSystem::join(folder, name + ".duration_property"), durationBytes);
            } else {
                name += kind < 9 ? ".txt" : ".pdf";
            }
            writeBytes(FileSystem::join(folder, name), Value::Data(64, 'x'));
        }
    }
    std::printf("made %d files in %d folders under %s\n", files, folders, root.c_str());
    return 0;
}

// One process making the thumbnails of every picture in a folder one after another, on one
// core.
int thumbnailFolder(const std::string& from, const std::string& to)
{
    int made = 0;
    for (const auto& name : FileSystem::listDirectory(from)) {
        auto file = std::make_shared<File>();
        file->setPath(FileSystem::join(from, name));
        QImage thumbnail = Utils::generateThumbnailForImageFile(file, 100, true);
        if (!thumbnail.isNull() && FileSystem::writeAtomically(FileSystem::join(to, name + ".png"), ImageDecoder::pngData(thumbnail)))
            ++made;
    }
    std::printf("%d thumbnails\n", made);
    return made ? 0 : 1;
}

// One load of the vault under QUELVARIN_HOME, making whatever thumbnails its pictures lack.
int loadOnce()
{
    auto root = FileManager::getRootDirectory();
    std::printf("loaded %zu entities\n", FileManager::walkOfTreeWithCollectingEntities(root).size());
    return root ? 0 : 1;
}

// The time of one load of the vault under QUELVARIN_HOME in this process, after a first load
// that warms what a running program has warm (code, the file system's caches).
int timeLoad()
{
    FileManager::getRootDirectory();
    FileManager::remove();
    auto cpu = [] {
        timespec now {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    };
    const double cpuStart = cpu();
    auto start = std::chrono::steady_clock::now();
    auto root = FileManager::getRootDirectory();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The CPU time as well: on a busy machine the wall time mostly tells how long the process
    // waited for a core.
    std::printf("ms=%.2f cpu_ms=%.2f\n", ms, cpu() - cpuStart);
    return root ? 0 : 1;
}

// One frame at 2 s of a video as a 100 x 100 PNG, engine start included. The PNG is written
// plainly, as the peer writes its own: the frame is compared here, not the vault's synced
// write, whose two waits for the disk would outweigh the whole grab on a busy machine.
int oneFrame(const std::string& video, const std::string& output)
{
    auto grabbed = VideoFrameGrabber::grabFrame(video, 2.0, 100);
    if (grabbed.frame.isNull())
        return 1;
    QImage square = Utils::generateThumbnailForImage(grabbed.frame, 100, true);
    const Value::Data png = ImageDecoder::pngData(square);
    writeBytes(output, png);
    return FileSystem::fileSize(output) == png.size() ? 0 : 1;
}

// A vault whose Pictures folder holds `count` copies of one picture and no thumbnails, as after
// copying a vault from another device, for UnlockStallBench: "near-bound" a few hundred bytes
// of progressive JPEG whose header claims 11585 x 11585 pixels (just under the single-decode
// bound), "progressive" and "baseline" a 100-megapixel photo saved either way.
int makePictures(const std::string& kind, int count)
{
    auto root = FileManager::getRootDirectory();
    if (!root || count < 1)
        return 1;
    const std::string folder = FileSystem::join(root->path(), "Pictures");
    const std::string first = FileSystem::join(folder, "IMG_0.jpg");
    bool written = false;
    if (kind == "near-bound") {
        written = writeDecompressionBomb(first, "jpeg", QSize(11585, 11585), true);
    } else if (kind == "progressive" || kind == "baseline") {
        QImage photo(12240, 8160, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient sky(0, 0, photo.width(), photo.height());
        sky.setColorAt(0, QColor(40, 90, 160));
        sky.setColorAt(1, QColor(220, 180, 90));
        painter.fillRect(photo.rect(), sky);
        for (int i = 0; i < 400; ++i)
            painter.fillRect((i * 7919) % photo.width(), (i * 104729) % photo.height(), 300, 200, QColor::fromHsv(i % 360, 160, 200));
        painter.end();
        QImageWriter writer(QString::fromStdString(first), "jpeg");
        writer.setQuality(90);
        writer.setProgressiveScanWrite(kind == "progressive");
        written = writer.write(photo);
    }
    if (!written)
        return 1;
    for (int i = 1; i < count; ++i) {
        if (!FileSystem::copyItem(first, FileSystem::join(folder, "IMG_" + std::to_string(i) + ".jpg")))
            return 1;
    }
    return 0;
}

void LoadVault(benchmark::State& state)
{
    std::shared_ptr<Directory> root;
    for (auto _ : state) {
        FileManager::remove();
        root = FileManager::getRootDirectory();
        benchmark::DoNotOptimize(root);
    }
    size_t files = 0;
    for (const auto& entity : FileManager::walkOfTreeWithCollectingEntities(root))
        files += std::dynamic_pointer_cast<File>(entity) != nullptr;
    state.counters["files"] = double(files);
    state.counters["peak_MB"] = peakResidentMegabytes();
}

// Start-up's clean-up of what killed writes left, over the Library folder that holds the vault
// (nothing to remove: the walk is the cost).
void RemoveLeftovers(benchmark::State& state)
{
    const std::string library = Paths::libraryDirectory();
    for (auto _ : state)
        AtomicFileWriter::removeLeftovers(library);
}

void PictureThumbnails(benchmark::State& state)
{
    const std::string from = environment("QV_BENCH_JPEGS");
    const auto names = FileSystem::listDirectory(from);
    if (names.empty()) {
        state.SkipWithError("QV_BENCH_JPEGS names no folder of pictures");
        return;
    }
    const std::string output = FileSystem::join(environment("QV_BENCH_OUT"), "thumbnail.png");
    size_t next = 0;
    for (auto _ : state) {
        auto file = std::make_shared<File>();
        file->setPath(FileSystem::join(from, names[next++ % names.size()]));
        QImage thumbnail = Utils::generateThumbnailForImageFile(file, 100, true);
        FileManager::writeData(ImageDecoder::pngData(thumbnail), output);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void VideoFrame(benchmark::State& state)
{
    const std::string video = environment("QV_BENCH_VIDEO");
    for (auto _ : state) {
        auto grabbed = VideoFrameGrabber::grabFrame(video, 2.0, 100);
        if (grabbed.frame.isNull()) {
            state.SkipWithError("no frame");
            return;
        }
        benchmark::DoNotOptimize(Utils::generateThumbnailForImage(grabbed.frame, 100, true));
    }
}

}

BENCHMARK(LoadVault)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(RemoveLeftovers)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(PictureThumbnails)->Unit(benchmark::kMillisecond)->Iterations(500);
BENCHMARK(VideoFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    // A frame needs no application object: leaving it out keeps the process start as lean as
    // the tool it is compared with.
    if (mode == "one-frame" && argc == 4)
        return oneFrame(argv[2], argv[3]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (mode == "make-vault" && argc == 4)
        return makeVault(std::atoi(argv[2]), std::atoi(argv[3]));
    if (mode == "thumbnails" && argc == 4)
        return thumbnailFolder(argv[2], argv[3]);
    if (mode == "make-pictures" && argc == 4)
        return makePictures(argv[2], std::atoi(argv[3]));
    if (mode == "load-once")
        return loadOnce();
    if (mode == "time-load")
        return timeLoad();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
