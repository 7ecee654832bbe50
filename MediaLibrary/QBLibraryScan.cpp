/*
 * Runs the scan the header describes as a chain of main-thread turns. start() lists the paths on a
 * background thread and hands them to listed(), while startUpdatePass() schedules its first turn
 * directly. Each runNextPiece() turn either adds and saves one slice of paths or runs one slice of
 * the update pass, then schedules the next turn. A single weak pointer names the running scan, and
 * replaceRunning() moves the old scan's done steps onto the new one before cancelling it.
 */
#include "MediaLibrary/QBLibraryScan.h"

#include "MediaLibrary/QBMediaLibrary.h"
#include "MediaLibrary/QBUpdatePass.h"
#include "platform/core/RunLoop.h"

#include <algorithm>

namespace {

// Weak, so this static keeps no scan alive; running() also checks isRunning(), because a finished
// scan may still be held by a caller.
std::weak_ptr<QBLibraryScan>& runningScan()
{
    static std::weak_ptr<QBLibraryScan> scan;
    return scan;
}

}

std::shared_ptr<QBLibraryScan> QBLibraryScan::running()
{
    auto scan = runningScan().lock();
    return scan && scan->isRunning() ? scan : nullptr;
}

void QBLibraryScan::replaceRunning(const std::shared_ptr<QBLibraryScan>& scan)
{
    if (auto previous = running()) {
        // The steps are moved before cancel(), which clears m_done; in the other order the earlier
        // callers' done steps would be lost.
        for (auto& done : previous->m_done)
            scan->m_done.push_back(std::move(done));
        previous->cancel();
    }
    runningScan() = scan;
}

std::shared_ptr<QBLibraryScan> QBLibraryScan::startUpdatePass(std::function<void()> done)
{
    // A running scan is joined rather than replaced, so its slices of added files are not cut
    // short and this caller's done waits for its pass.
    if (auto joined = running()) {
        if (done)
            joined->m_done.push_back(std::move(done));
        return joined;
    }
    std::shared_ptr<QBLibraryScan> scan(new QBLibraryScan(std::move(done)));
    replaceRunning(scan);
    scan->scheduleNextPiece();
    return scan;
}

std::shared_ptr<QBLibraryScan> QBLibraryScan::start(std::function<std::vector<std::string>()> listPaths, std::function<void()> done)
{
    std::shared_ptr<QBLibraryScan> scan(new QBLibraryScan(std::move(done)));
    replaceRunning(scan);
    std::weak_ptr<QBLibraryScan> weak = scan;
    // Only the weak pointer crosses threads, so a scan that was released during the listing is not
    // kept alive by it.
    dispatchBackground([weak, listPaths = std::move(listPaths)] {
        auto paths = listPaths();
        // Back on the main thread; if the scan is gone, the listed paths are dropped.
        dispatchAsyncMain([weak, paths = std::move(paths)]() mutable {
            if (auto self = weak.lock())
                self->listed(std::move(paths));
        });
    });
    return scan;
}

QBLibraryScan::QBLibraryScan(std::function<void()> done)
{
    if (done)
        m_done.push_back(std::move(done));
}

QBLibraryScan::~QBLibraryScan() = default;

void QBLibraryScan::cancel()
{
    m_running = false;
    m_pass.reset();
    m_done.clear();
}

void QBLibraryScan::listed(std::vector<std::string> paths)
{
    m_paths = std::move(paths);
    runNextPiece();
}

void QBLibraryScan::scheduleNextPiece()
{
    // A pending turn holds only a weak pointer; a cancelled scan still gets its turn but returns
    // at the m_running check.
    std::weak_ptr<QBLibraryScan> weak = weak_from_this();
    dispatchAsyncMain([weak] {
        if (auto self = weak.lock())
            self->runNextPiece();
    });
}

void QBLibraryScan::runNextPiece()
{
    if (!m_running)
        return;
    // At the program's end cancel() clears m_done, so no done step runs.
    if (RunLoop::isEnding()) {
        cancel();
        return;
    }
    auto library = QBMediaLibrary::sharedMediaLibrary();
    if (m_added < m_paths.size()) {
        // With 600 paths, the turns add paths 0–250, 250–500 and 500–600, and the update pass
        // starts on the fourth turn.
        const size_t end = std::min(m_paths.size(), m_added + filesPerSlice);
        library->addFilePaths(std::vector<std::string>(m_paths.begin() + ptrdiff_t(m_added), m_paths.begin() + ptrdiff_t(end)));
        // Saved now, a slice at a time, rather than all of them in one write at the update pass.
        library->savePendingChanges();
        m_added = end;
        scheduleNextPiece();
        return;
    }
    if (!m_pass)
        m_pass = std::make_unique<QBUpdatePass>(library);
    // step() returns true once the pass has covered everything; false means another turn is
    // needed.
    if (!m_pass->step(filesPerSlice)) {
        scheduleNextPiece();
        return;
    }
    m_running = false;
    m_pass.reset();
    // The list is taken out after m_running is cleared, so a done step that starts another scan
    // gets a fresh one rather than joining this finished scan.
    auto done = std::move(m_done);
    m_done.clear();
    for (auto& step : done)
        step();
}
