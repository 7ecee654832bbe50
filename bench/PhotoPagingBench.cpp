// Paging through a folder of 12-megapixel photos in the photo browser: how long each new
// centre page waits for its first picture (a preview decoded at reduced size) and how much
// memory the process holds. bench/photo-paging-bench makes the photos and runs it.
//
// Usage: PhotoPagingBench FOLDER_OF_JPEGS [pause-seconds-per-page]
// Each page is turned with the next arrow once the previous centre shows its preview; with a
// pause the user also looks at each page that long (the full picture loads meanwhile).

#include "Classes/PhotoViewer/JXPhotoViewController.h"
#include "Classes/PhotoViewer/PhotoSet.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/media/ImageDecoder.h"
#include "platform/media/ImageRequestQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <QDir>
#include <QGuiApplication>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

double statusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

}

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER_OF_JPEGS [pause-seconds]\n", argv[0]);
        return 2;
    }
    const double pause = argc > 2 ? std::stod(argv[2]) : 0;
    QDir folder(argv[1]);
    std::vector<std::shared_ptr<Photo>> photos;
    for (const auto& name : folder.entryList({ "*.jpg" }, QDir::Files, QDir::Name)) {
        const std::string path = folder.filePath(name).toStdString();
        photos.push_back(std::make_shared<Photo>(name.toStdString(),
            QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString(), "", "",
            QSizeF(ImageDecoder::imageSize(path))));
    }
    const size_t count = photos.size();
    ImageRequestQueue::mainQueue().setMaxContentLength(0);

    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto viewer = JXPhotoViewController::initWithPhotoSource(PhotoSet::create("Pictures", std::move(photos)));
    auto navigation = std::make_shared<NavigationController>(viewer);
    window->setRootViewController(navigation);

    auto centreShows = [&] {
        auto page = std::dynamic_pointer_cast<PhotoView>(viewer->scrollView()->centerPage());
        return page && page->shown() != PhotoView::Shown::DefaultImage;
    };
    RunLoop::runUntil(centreShows, 10);
    const double startMegabytes = statusMegabytes("VmRSS");

    std::vector<double> waits;
    for (size_t page = 1; page < count; ++page) {
        const double start = Clock::now();
        viewer->nextAction();
        // The page change reaches the browser with the next layout pass, as on screen.
        viewer->scrollView()->layoutIfNeeded();
        if (viewer->centerPhotoIndex() != int(page) || !RunLoop::runUntil(centreShows, 10)) {
            std::fprintf(stderr, "page %zu never showed a picture\n", page);
            return 1;
        }
        waits.push_back((Clock::now() - start) * 1000);
        RunLoop::processEvents();
        if (pause > 0) {
            const double until = Clock::now() + pause;
            RunLoop::runUntil([&] { return Clock::now() >= until; }, pause + 1);
        }
    }
    RunLoop::runUntil([] { return ImageRequestQueue::mainQueue().outstandingCount() == 0; }, 10);

    std::printf("photos %zu, pause %.2f s per page\n", count, pause);
    std::printf("preview wait per new centre page: median %.1f ms, 95th %.1f ms, max %.1f ms (goal: 100 ms)\n",
        percentile(waits, 0.5), percentile(waits, 0.95), percentile(waits, 1.0));
    std::printf("memory: %.0f MB after the first page, %.0f MB at the end, peak %.0f MB (goal: under 300 MB)\n",
        startMegabytes, statusMegabytes("VmRSS"), statusMegabytes("VmHWM"));
    return 0;
}
