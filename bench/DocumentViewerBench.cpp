// Benchmarks of the document viewer's web view: the first page of a 100-page PDF drawn, a
// jump to its last page, memory while scrolling through every page, and the first page of a
// 20-page Word document and of a workbook: a later document than the first (the office suite
// warm in the document helper; goal 2 s) and the same document again (goal 0.5 s); and, in a
// program started for it alone, the first office document of a run, and the main thread's
// longest stall when Back leaves that document while it is being prepared.
// bench/document-viewer-bench makes the data and runs pdftoppm and a bare office-suite
// conversion side by side.

#include "platform/core/RunLoop.h"
#include "platform/ui/Renderer.h"
#include "platform/web/DocumentHelper.h"
#include "platform/web/DocumentHelperLeftovers.h"
#include "platform/web/PdfContent.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"
#include "tests/support/DocumentFixtures.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The viewer's area on the 320 x 480 screen, under the status and navigation bars.
const QRectF viewerFrame(0, 0, 320, 416);

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

class LoadWatcher : public WebViewDelegate {
public:
    void webViewDidFinishLoad(WebView&) override { done = true; }
    void webViewDidFailLoadWithError(WebView&, const WebViewError& why) override
    {
        done = true;
        error = why.description();
    }
    bool done { false };
    std::string error;
};

// Loads the document and draws what is in view, as the viewer's first screen does; null with
// `error` set when it is not shown.
std::shared_ptr<WebView> showFirstScreen(const std::string& path, double scale, std::string& error)
{
    auto view = std::make_shared<WebView>(viewerFrame);
    view->setScalesPageToFit(true);
    auto watcher = std::make_shared<LoadWatcher>();
    view->setDelegate(watcher);
    view->loadRequest(QUrl::fromLocalFile(QString::fromStdString(path)));
    RunLoop::runUntil([&] { return watcher->done; }, 600);
    if (!watcher->done || !watcher->error.empty()) {
        error = watcher->done ? watcher->error : "no answer in 600 s";
        return nullptr;
    }
    benchmark::DoNotOptimize(Renderer::snapshot(*view, scale));
    return view;
}

std::shared_ptr<WebView> openAndDraw(benchmark::State& state, const std::string& path, double scale)
{
    std::string error;
    auto view = showFirstScreen(path, scale, error);
    if (!view)
        state.SkipWithError(("not shown: " + error).c_str());
    return view;
}

// The first document of a run, as the window meets it: this program has just started over the
// home in QUELVARIN_HOME, cleaned it as the vault's launch does, and the document is tapped.
// Prints the milliseconds from the tap to its first screen drawn.
int timeFirstDocumentOfRun(const std::string& path)
{
    DocumentHelperLeftovers::remove();
    QElapsedTimer tapped;
    tapped.start();
    std::string error;
    if (!showFirstScreen(path, 2, error)) {
        std::fprintf(stderr, "not shown: %s\n", error.c_str());
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(tapped.elapsed()));
    // As the vault's end does.
    DocumentHelper::shared().stop();
    return 0;
}

// Back while the first office document of a run is being prepared, as the window meets it:
// the program has just started over the home in QUELVARIN_HOME, the document is tapped, and
// once the helper's office suite has started and is reading it, Back leaves the viewer. Prints
// the longest time the main thread did not answer from the Back until the helper's scratch
// folder is gone, the time the Back itself took, and the time until the folder was gone, in
// milliseconds.
int timeBackDuringConversion(const std::string& path)
{
    DocumentHelperLeftovers::remove();
    auto view = std::make_shared<WebView>(viewerFrame);
    view->setScalesPageToFit(true);
    auto watcher = std::make_shared<LoadWatcher>();
    view->setDelegate(watcher);
    view->loadRequest(QUrl::fromLocalFile(QString::fromStdString(path)));
    // The suite has made its view of the installation and started, and has its copy of the
    // document open.
    std::string scratch;
    const bool converting = RunLoop::runUntil([&] {
        scratch = DocumentHelper::shared().scratchFolder();
        return watcher->done || (!scratch.empty() && std::filesystem::exists(scratch + "/open"));
    }, 600);
    if (!converting || watcher->done) {
        std::fprintf(stderr, "the conversion was not caught under way\n");
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    qint64 longest = 0;
    qint64 last = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start(1);
    const qint64 before = clock.nsecsElapsed();
    view.reset();
    last = clock.nsecsElapsed();
    const qint64 back = last - before;
    longest = back;
    const bool removed = RunLoop::runUntil([&] { return !std::filesystem::exists(scratch); }, 600);
    const qint64 gone = clock.nsecsElapsed() - before;
    // A stall that began just before the folder went ends on the next tick.
    const qint64 settle = clock.nsecsElapsed();
    RunLoop::runUntil([&] { return last > settle; }, 5);
    if (!removed) {
        std::fprintf(stderr, "the scratch folder was not removed\n");
        return 1;
    }
    std::printf("%.1f %.1f %.1f\n", double(longest) / 1e6, double(back) / 1e6, double(gone) / 1e6);
    return 0;
}

void PdfFirstPage(benchmark::State& state)
{
    const std::string path = environment("QV_BENCH_PDF");
    for (auto _ : state)
        benchmark::DoNotOptimize(openAndDraw(state, path, double(state.range(0))));
}

void PdfJumpToLastPage(benchmark::State& state)
{
    const std::string path = environment("QV_BENCH_PDF");
    int rendered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = openAndDraw(state, path, 2);
        if (!view)
            return;
        PdfContent* pdf = view->pdfContent();
        state.ResumeTiming();
        view->setContentOffset(QPointF(0, pdf->pageFrame(pdf->pageCount() - 1).top()));
        benchmark::DoNotOptimize(Renderer::snapshot(*view, 2));
        rendered = pdf->renderedPageCount();
    }
    state.counters["pages_rendered"] = rendered;
}

void PdfScrollThroughAll(benchmark::State& state)
{
    const std::string path = environment("QV_BENCH_PDF");
    for (auto _ : state) {
        auto view = openAndDraw(state, path, 2);
        if (!view)
            return;
        PdfContent* pdf = view->pdfContent();
        // Settle on a quarter of the way before measuring: allocators grow to their working size.
        for (int page = 0; page < pdf->pageCount() / 4; ++page) {
            view->setContentOffset(QPointF(0, pdf->pageFrame(page).top()));
            Renderer::snapshot(*view, 2);
        }
        const double before = residentMegabytes();
        double peak = before;
        for (int page = pdf->pageCount() / 4; page < pdf->pageCount(); ++page) {
            view->setContentOffset(QPointF(0, pdf->pageFrame(page).top()));
            benchmark::DoNotOptimize(Renderer::snapshot(*view, 2));
            peak = std::max(peak, residentMegabytes());
        }
        state.counters["rss_start_MB"] = before;
        state.counters["rss_growth_MB"] = peak - before;
        state.counters["pages_kept"] = double(pdf->cachedPageCount());
    }
}

// The first page of an office document the helper has not seen, with the office suite already
// started by an earlier document: each iteration opens a copy under a new name. `variable`
// names the document.
void OfficeLaterDocumentFirstPage(benchmark::State& state, const char* variable)
{
    const std::filesystem::path path = environment(variable);
    openAndDraw(state, path.string(), 2);
    int copy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::path later = path;
        later.replace_filename(path.stem().string() + "-" + std::to_string(++copy) + path.extension().string());
        std::filesystem::copy_file(path, later, std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        benchmark::DoNotOptimize(openAndDraw(state, later.string(), 2));
    }
}

// The same document opened again in the same run.
void OfficeSameDocumentAgain(benchmark::State& state, const char* variable)
{
    const std::string path = environment(variable);
    openAndDraw(state, path, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(openAndDraw(state, path, 2));
}

} // namespace

BENCHMARK(PdfFirstPage)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PdfJumpToLastPage)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(PdfScrollThroughAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(OfficeLaterDocumentFirstPage, docx, "QV_BENCH_DOCX")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(OfficeSameDocumentAgain, docx, "QV_BENCH_DOCX")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(OfficeLaterDocumentFirstPage, xlsx, "QV_BENCH_XLSX")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(OfficeSameDocumentAgain, xlsx, "QV_BENCH_XLSX")->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // For the script: make-pdf PATH PAGES, make-docx PATH PAGES, first-document PATH,
    // back-stall PATH.
    if (argc == 4 && std::string(argv[1]) == "make-pdf")
        return writeNumberedPdf(argv[2], std::atoi(argv[3])) ? 0 : 1;
    if (argc == 4 && std::string(argv[1]) == "make-docx")
        return writeNumberedDocx(argv[2], std::atoi(argv[3])) ? 0 : 1;
    // As every program ends: the helper and whatever it left to remove are done with first.
    const auto ended = [](int status) {
        RunLoop::endWorkers();
        return status;
    };
    if (argc == 3 && std::string(argv[1]) == "first-document")
        return ended(timeFirstDocumentOfRun(argv[2]));
    if (argc == 3 && std::string(argv[1]) == "back-stall")
        return ended(timeBackDuringConversion(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return ended(0);
}
