// The window's answer while a vault without picture thumbnails opens: from the tree's load (as
// at the unlock) until every picture's thumbnail exists, the longest time the main thread
// spends away from its event loop, and the process's peak resident memory.
//
//   UnlockStallBench      (QUELVARIN_HOME names a vault made by `VaultBench make-pictures`)
// prints "stall_ms=<longest> load_ms=<the load alone> total_ms=<until the last thumbnail>
// peak_MB=<peak resident> thumbnails=<made>/<pictures>". bench/vault-bench runs it (figure "unlock").

#include "Classes/Common/Constants.h"
#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/FileManager.h"
#include "platform/core/DecoderMessageFilter.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for twelve near-bound pictures decoded one after another on a busy machine.
constexpr auto kDeadline = std::chrono::minutes(10);

// The kernel's own high-water mark of the process's resident memory (kilobytes on Linux).
double peakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

}

int main(int argc, char** argv)
{
    // As in the program: what the decoders say about the pictures stays off the terminal.
    DecoderMessageFilter::install();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const auto start = Clock::now();
    auto root = FileManager::getRootDirectory();
    const auto loaded = Clock::now();
    if (!root)
        return 1;
    auto pictures = root->getSubdirectoryWithName("Pictures");
    std::vector<std::string> thumbnails;
    const std::string thumbnailFolder = FileSystem::join(pictures->path(), FileManager::thumbnailsFolderName());
    for (const auto& child : pictures->subelements()) {
        auto file = std::dynamic_pointer_cast<File>(child);
        if (file && file->type() == FileTypePicture)
            thumbnails.push_back(FileSystem::join(thumbnailFolder, file->name()));
    }
    auto made = [&] {
        return size_t(std::count_if(thumbnails.begin(), thumbnails.end(), [](const auto& path) { return FileSystem::exists(path); }));
    };
    // The main loop as the window runs it: each turn handles what is posted, then the gap to
    // the next turn is what a tap would wait.
    Clock::duration longest = loaded - start;
    auto last = Clock::now();
    while (made() < thumbnails.size() && Clock::now() - start < kDeadline) {
        RunLoop::processEvents();
        const auto now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        last = Clock::now();
    }
    const auto end = Clock::now();
    std::printf("stall_ms=%.1f load_ms=%.1f total_ms=%.1f peak_MB=%.0f thumbnails=%zu/%zu\n", milliseconds(longest),
        milliseconds(loaded - start), milliseconds(end - start), peakResidentMegabytes(), made(), thumbnails.size());
    RunLoop::endWorkers();
    return made() == thumbnails.size() ? 0 : 2;
}
