#pragma once

// One scan of the media folders into the media library, cut into pieces so the main thread is
// never away from its loop for long, however many files there are:
//
// 1. The folders are listed by `listPaths` on a background thread.
// 2. On the main thread, the paths go to the library's addFilePaths a slice at a time, in
//    their order (so the records and their work are made in the same order as at once), each
//    slice saved before the next turn of the loop.
// 3. The library's update pass runs a slice at a time (QBUpdatePass).
// 4. `done` runs, on the main thread.
//
// Between two pieces the loop serves whatever else waits. What a scan has done when it stops
// is whole: a slice of new files is added and saved, or not touched. cancel() stops it before
// its next piece (`done` never runs); so does the program's end, which joins a listing still
// running and drops what it hands over.
//
// Only one runs at a time, so two update passes never interleave their slices over the same
// records. A scan started while another runs replaces it: the new one ends with a whole update
// pass of its own, so the `done` of the one replaced is kept and runs after it. An update pass
// asked for while one runs joins it (its `done` runs at that one's end) rather than cutting
// short the adding of files.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QBUpdatePass;

class QBLibraryScan : public std::enable_shared_from_this<QBLibraryScan> {
public:
    // Files added per turn of the loop, and files of the update pass per turn: each a few
    // milliseconds of the main thread's time on a quiet machine, well within 50 ms on a busy one.
    static constexpr size_t filesPerSlice = 250;

    static std::shared_ptr<QBLibraryScan> start(std::function<std::vector<std::string>()> listPaths, std::function<void()> done);
    // Only the update pass (step 3), from the next turn of the loop.
    static std::shared_ptr<QBLibraryScan> startUpdatePass(std::function<void()> done);
    // The one that runs, if any.
    static std::shared_ptr<QBLibraryScan> running();
    ~QBLibraryScan();

    bool isRunning() const { return m_running; }
    void cancel();

private:
    explicit QBLibraryScan(std::function<void()> done);
    // Makes `scan` the one that runs, taking over from the one that ran.
    static void replaceRunning(const std::shared_ptr<QBLibraryScan>& scan);
    void listed(std::vector<std::string> paths);
    void scheduleNextPiece();
    void runNextPiece();

    std::vector<std::function<void()>> m_done;
    std::vector<std::string> m_paths;
    size_t m_added { 0 };
    std::unique_ptr<QBUpdatePass> m_pass;
    bool m_running { true };
};
