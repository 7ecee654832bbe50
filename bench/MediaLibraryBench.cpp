// Benchmarks of the media library:
// - AddPathsAndSave: cataloguing 1,500 new paths and saving them, beside a bare SQLite insert
//   of the same rows in one transaction, alternately in the same run; the counters give the
//   medians (adding_ms is the part before the save) and the median of the per-pair ratios
//   (goal: the library within 2x). Each round starts, as a new process does, with a new store
//   and an empty work queue.
// - CatalogueWithQueuedWork: 1,500 and 15,000 new files catalogued as the movie list does it,
//   with their queued parse and thumbnail work run out and the catalogue saved: the main
//   thread's CPU time beside bare SQLite's for the same rows (goal: the same ratio at both
//   sizes), the scan at the activation from start to end, and the longest stretch the main
//   thread is away from its loop during the scan and while the queued work runs (goal: at
//   most 50 ms each).
// - EngineQueueGaps: eight generated clips parsed and thumbnailed through the shared queue;
//   the longest time the engine stands idle between two files (goal: at most 50 ms).
//
// Build in a Release tree with -DQV_BUILD_BENCH=ON and run build/bench/bench/MediaLibraryBench.

#include "MediaLibrary/QBFile.h"
#include "MediaLibrary/QBFileParserQueue.h"
#include "MediaLibrary/QBLibraryScan.h"
#include "MediaLibrary/QBMediaLibrary.h"
#include "MediaLibrary/QBThumbnailerQueue.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/SQLiteDatabase.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <map>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

double millisecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<std::string> makeEmptyFiles(const std::string& folder, int count)
{
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        std::string path = FileSystem::join(folder, "Some.Movie.Title." + std::to_string(i) + ".XviD.avi");
        ::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0600));
        paths.push_back(path);
    }
    return paths;
}

// Until every queued file's work has ended and been written back on the main thread.
void waitForQueuedWork()
{
    auto& parser = QBFileParserQueue::sharedFileParserQueue();
    auto& thumbnailer = QBThumbnailerQueue::sharedThumbnailerQueue();
    RunLoop::runUntil([&] { return parser.fileCount() == 0 && thumbnailer.fileCount() == 0; }, 3600);
}

void freshLibrary()
{
    QBMediaLibrary::resetSharedMediaLibrary();
    // A new process starts with an empty work queue: the work the previous round left queued
    // (on records of a closed store, so it ends without the engine) is let run out first,
    // rather than piling up thousands of records round after round.
    QBFileParserQueue::sharedFileParserQueue().resume();
    waitForQueuedWork();
    for (const char* name : { "MediaLibrary.sqlite", "MediaLibrary.sqlite-wal", "MediaLibrary.sqlite-shm", "Thumbnails" }) {
        std::string path = FileSystem::join(Paths::libraryDirectory(), name);
        if (FileSystem::exists(path))
            FileSystem::removeItem(path);
    }
    QBMediaLibrary::sharedMediaLibrary()->libraryDidDisappear();
}

// The store is made before the clock starts, as the bare insert's table is: both then time
// cataloguing and saving the rows, not creating a database file.
void freshLibraryWithStore()
{
    freshLibrary();
    QBMediaLibrary::sharedMediaLibrary()->managedObjectContext();
}

// The same rows as the library writes for a new file, through SQLite alone.
double bareInsertMilliseconds(const std::string& folder, const std::vector<std::string>& paths)
{
    std::string path = FileSystem::join(folder, "bare.sqlite");
    for (const char* suffix : { "", "-wal", "-shm" })
        std::remove((path + suffix).c_str());
    SQLiteDatabase db;
    db.open(path);
    db.execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
               "CREATE TABLE File (id INTEGER PRIMARY KEY, entity TEXT NOT NULL, url TEXT, title TEXT, type TEXT,"
               " currentlyWatching INTEGER, lastPosition REAL, remainingTime REAL, unread INTEGER, playCount INTEGER,"
               " duration INTEGER, seasonNumber INTEGER, episodeNumber INTEGER, isOnDisk INTEGER, hasFetchedInfo INTEGER,"
               " noOnlineMetaData INTEGER, artworkURL TEXT, shortSummary TEXT, releaseYear TEXT, isSafe INTEGER,"
               " isBeingParsed INTEGER, thumbnailTimeouted INTEGER, showEpisode INTEGER);"
               "CREATE INDEX index_File_url ON File (url);");
    auto start = SteadyClock::now();
    db.begin();
    int64_t id = 1;
    for (auto& file : paths) {
        db.run("INSERT INTO File VALUES (?, 'File', ?, ?, 'clip', 0, 0.0, 0.0, 1, 0, NULL, 0, 0, 0, 0, 0, NULL, NULL, NULL, 1, 0, 0, NULL)",
            { id++, QBFile::fileURLStringFromPath(file), FileSystem::lastPathComponent(file) });
    }
    db.commit();
    return millisecondsSince(start);
}

void AddPathsAndSave(benchmark::State& state)
{
    QTemporaryDir home;
    Paths::setHomeDirectory(home.path().toStdString());
    auto paths = makeEmptyFiles(Paths::documentsDirectory(), 1500);
    std::vector<double> library, bare, ratios, adding;
    for (auto _ : state) {
        // Which one goes first alternates, so neither always meets the other's leftovers.
        const bool bareFirst = library.size() % 2;
        if (bareFirst)
            bare.push_back(bareInsertMilliseconds(home.path().toStdString(), paths));
        freshLibraryWithStore();
        auto start = SteadyClock::now();
        auto mediaLibrary = QBMediaLibrary::sharedMediaLibrary();
        mediaLibrary->addFilePaths(paths);
        adding.push_back(millisecondsSince(start));
        mediaLibrary->save();
        library.push_back(millisecondsSince(start));
        state.SetIterationTime(library.back() / 1000.0);
        if (!bareFirst)
            bare.push_back(bareInsertMilliseconds(home.path().toStdString(), paths));
        ratios.push_back(library.back() / bare.back());
    }
    state.counters["library_ms"] = median(library);
    // Of which cataloguing, before the save.
    state.counters["adding_ms"] = median(adding);
    state.counters["bare_sqlite_ms"] = median(bare);
    state.counters["ratio"] = median(ratios);
    QBMediaLibrary::resetSharedMediaLibrary();
}
BENCHMARK(AddPathsAndSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

double threadCpuMilliseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// The main thread's longest time away from its loop while `work` runs the loop: a timer that
// asks to run every 5 ms notes the longest gap between its runs (finer would add wake-ups
// enough to show in the main thread's CPU time).
double longestStallMilliseconds(const std::function<void()>& work)
{
    QTimer tick;
    auto last = SteadyClock::now();
    double longest = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, millisecondsSince(last));
        last = SteadyClock::now();
    });
    tick.start(5);
    work();
    longest = std::max(longest, millisecondsSince(last));
    return longest;
}

// The whole cataloguing of new files as the movie list does it: the paths added, the update
// pass, the work queue run until every file's parse and thumbnail have ended and been written
// back, and the catalogue saved. What is timed is the main thread's CPU time, the engine's
// own work on the queue's thread aside; beside it, bare SQLite inserts the same rows (also
// its thread's CPU time). The ratio should not grow with the number of files.
void CatalogueWithQueuedWork(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir home;
    Paths::setHomeDirectory(home.path().toStdString());
    auto paths = makeEmptyFiles(Paths::documentsDirectory(), count);
    std::vector<double> library, bare, ratios, scans, scanStalls, stalls;
    for (auto _ : state) {
        const bool bareFirst = library.size() % 2;
        auto bareRound = [&] {
            const double start = threadCpuMilliseconds();
            bareInsertMilliseconds(home.path().toStdString(), paths);
            bare.push_back(threadCpuMilliseconds() - start);
        };
        if (bareFirst)
            bareRound();
        freshLibraryWithStore();
        const double start = threadCpuMilliseconds();
        auto mediaLibrary = QBMediaLibrary::sharedMediaLibrary();
        // The scan as at an activation: listed on a background thread, then the paths added
        // and the update pass run a slice per turn of the main loop.
        scanStalls.push_back(longestStallMilliseconds([&] {
            auto scanStart = SteadyClock::now();
            auto scan = QBLibraryScan::start([&paths] { return paths; }, {});
            RunLoop::runUntil([&] { return !scan->isRunning(); }, 3600);
            scans.push_back(millisecondsSince(scanStart));
        }));
        stalls.push_back(longestStallMilliseconds([&] {
            mediaLibrary->libraryDidAppear();
            waitForQueuedWork();
            mediaLibrary->save();
        }));
        library.push_back(threadCpuMilliseconds() - start);
        state.SetIterationTime(library.back() / 1000.0);
        if (!bareFirst)
            bareRound();
        ratios.push_back(library.back() / bare.back());
    }
    state.counters["files"] = count;
    state.counters["main_cpu_ms"] = median(library);
    state.counters["bare_sqlite_ms"] = median(bare);
    state.counters["ratio"] = median(ratios);
    // Neither the activation's scan nor the queued work after it should hold the main thread
    // long.
    state.counters["scan_ms"] = median(scans);
    state.counters["scan_max_stall_ms"] = *std::max_element(scanStalls.begin(), scanStalls.end());
    state.counters["queue_max_stall_ms"] = *std::max_element(stalls.begin(), stalls.end());
    QBMediaLibrary::resetSharedMediaLibrary();
}
BENCHMARK(CatalogueWithQueuedWork)->Arg(1500)->Arg(15000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void EngineQueueGaps(benchmark::State& state)
{
    QTemporaryDir home;
    Paths::setHomeDirectory(home.path().toStdString());
    std::vector<std::string> clips;
    for (int i = 0; i < 8; ++i) {
        std::string path = FileSystem::join(Paths::documentsDirectory(), "clip" + std::to_string(i) + ".mkv");
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", { "-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=10:duration=3",
                                   "-c:v", "mpeg4", QString::fromStdString(path) });
        ffmpeg.waitForFinished(60000);
        clips.push_back(path);
    }
    double worstGap = 0;
    for (auto _ : state) {
        freshLibrary();
        auto library = QBMediaLibrary::sharedMediaLibrary();
        library->addFilePaths(clips);
        library->updateDatabase();
        library->save();
        auto context = library->managedObjectContext();
        // Engine work starts right after the in-engine flag is saved and ends when it clears.
        std::vector<SteadyClock::time_point> starts, ends;
        bool flagSet = false;
        std::vector<std::shared_ptr<void>> observations;
        auto files = QBFile::allFiles().value_or(std::vector<std::shared_ptr<QBFile>> {});
        for (auto& file : files) {
            observations.push_back(file->observeKey("isBeingParsed", [&](ManagedObject& object, const std::string&) {
                if (object.boolForKey("isBeingParsed"))
                    flagSet = true;
                else
                    ends.push_back(SteadyClock::now());
            }));
        }
        observations.push_back(context->observeChanges([&] {
            if (flagSet && !context->hasChanges()) {
                flagSet = false;
                starts.push_back(SteadyClock::now());
            }
        }));
        library->libraryDidAppear();
        waitForQueuedWork();
        for (size_t i = 1; i < starts.size() && i <= ends.size(); ++i)
            worstGap = std::max(worstGap, std::chrono::duration<double, std::milli>(starts[i] - ends[i - 1]).count());
        state.counters["engine_jobs"] = double(starts.size());
    }
    state.counters["max_gap_ms"] = worstGap;
    QBMediaLibrary::resetSharedMediaLibrary();
}
BENCHMARK(EngineQueueGaps)->Unit(benchmark::kMillisecond)->Iterations(1);

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
