// The end of a program's workers. Each case runs in a child process (this test binary again),
// since the end is once per process: the child either ends its workers itself and looks at
// what happens after, or leaves a worker busy and returns, so that its main has to end it.

#include "platform/core/RunLoop.h"
#include "platform/core/WorkQueue.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Only the presence of this variable marks a child run; the parent sets it to "1", but any value
// would do.
constexpr const char* kChildVariable = "QV_RUN_LOOP_END_CHILD";
// The painting worker writes this to stderr if it finds no application object. The parent then
// searches the child's merged output for it.
constexpr const char* kRanAfterTheApplication = "A WORKER RAN AFTER THE APPLICATION OBJECT WENT";
// Generous: a child under sanitizers on a busy machine.
constexpr int kChildDeadlineMs = 120'000;

bool isChild() { return std::getenv(kChildVariable) != nullptr; }

// Spins until endWorkers has begun. This keeps a worker mid-job when the end arrives, so its later
// hops to the main thread show how the end treats them.
void waitUntilEnding()
{
    while (!RunLoop::isEnding())
        std::this_thread::yield();
}

// name labels the parent's SCOPED_TRACE. filter is passed as --gtest_filter, so the child runs
// just that one test.
struct ChildCase {
    const char* name;
    const char* filter;
};

}

TEST(RunLoopEndChild, busyWorkersAreServedAndJoinedThenMainThreadWorkIsRefused)
{
    if (!isChild())
        GTEST_SKIP() << "runs only as the child of RunLoopEnd";
    std::atomic<bool> jobStarted { false };
    std::atomic<bool> threadStarted { false };
    std::atomic<bool> jobFinished { false };
    std::atomic<bool> threadFinished { false };
    std::atomic<int> served { 0 };
    // With a limit of one, the first job holds the only worker. That leaves the next job still
    // queued when the end comes.
    auto& queue = WorkQueue::processWide(1);
    queue.enqueue([&] {
        jobStarted = true;
        waitUntilEnding();
        // The job in hand still hands its result to the main thread.
        if (dispatchSyncMain([&] { EXPECT_TRUE(isMainThread()); }))
            ++served;
        jobFinished = true;
    });
    queue.enqueue([] { ADD_FAILURE() << "work not started when the end came is dropped"; });
    dispatchBackground([&] {
        threadStarted = true;
        waitUntilEnding();
        if (dispatchSyncMain([] {}))
            ++served;
        // Left queued when the thread ends: it runs after the joins.
        dispatchAsyncMain([&] { ++served; });
        threadFinished = true;
    });
    // The end is started only once both workers are parked in waitUntilEnding, so it catches them
    // mid-work; 60 is the runUntil limit.
    ASSERT_TRUE(RunLoop::runUntil([&] { return jobStarted && threadStarted; }, 60));

    RunLoop::endWorkers();
    EXPECT_TRUE(RunLoop::hasEnded());
    EXPECT_TRUE(jobFinished);
    EXPECT_TRUE(threadFinished);
    // Three: the job's sync hop, the thread's sync hop, and the thread's async hop that runs after
    // the joins.
    EXPECT_EQ(served, 3);

    bool ran = false;
    std::thread late([&] {
        EXPECT_FALSE(dispatchSyncMain([&] { ran = true; })) << "the caller hears that its work did not run";
        dispatchAsyncMain([&] { ran = true; });
    });
    late.join();
    // Pumps the main thread, so either block from the late thread would run here if it had been
    // queued.
    RunLoop::processEvents();
    EXPECT_FALSE(ran) << "no main-thread work runs after the end";
    std::thread::id where;
    // After the end, the block runs inline on the caller, so where takes this thread's id.
    dispatchBackground([&] { where = std::this_thread::get_id(); });
    EXPECT_EQ(where, std::this_thread::get_id()) << "no thread is started that nothing would join";
    EXPECT_FALSE(WorkQueue::processWide(1).enqueue([] {})) << "a queue made after the end takes no work";
}

TEST(RunLoopEndChild, leavesAPaintingWorkerBusyForItsMainToEnd)
{
    if (!isChild())
        GTEST_SKIP() << "runs only as the child of RunLoopEnd";
    // Static because the job outlives this test function. The child returns while the job still
    // loops, so a captured local would dangle.
    static std::atomic<bool> started { false };
    WorkQueue::processWide(1).enqueue([] {
        started = true;
        QImage canvas(64, 64, QImage::Format_ARGB32);
        while (!RunLoop::isEnding()) {
            if (!QCoreApplication::instance()) {
                std::fputs(kRanAfterTheApplication, stderr);
                // _Exit skips destructors and exit handlers. The code 3 and the marker therefore
                // reach the parent even while the process is being torn down.
                std::_Exit(3);
            }
            QPainter painter(&canvas);
            painter.drawText(canvas.rect(), "busy");
        }
    });
    // Returns with the job still looping; only the child's main can end it.
    ASSERT_TRUE(RunLoop::runUntil([] { return started.load(); }, 60));
}

TEST(RunLoopEnd, theEndOfTheProgramEndsEveryWorkerBeforeTheApplicationObjectGoes)
{
    if (isChild())
        GTEST_SKIP() << "the parent's test";
    const ChildCase cases[] {
        { "ended by the program", "RunLoopEndChild.busyWorkersAreServedAndJoinedThenMainThreadWorkIsRefused" },
        { "left busy for main", "RunLoopEndChild.leavesAPaintingWorkerBusyForItsMainToEnd" },
    };
    for (const auto& child : cases) {
        SCOPED_TRACE(child.name);
        QProcess process;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildVariable, "1");
        process.setProcessEnvironment(environment);
        // Merged so that stderr, where the marker and sanitizer reports go, is part of readAll.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QCoreApplication::applicationFilePath(), { QString("--gtest_filter=") + child.filter });
        // If the deadline passes, waitForFinished returns false and the assertion stops the loop.
        ASSERT_TRUE(process.waitForFinished(kChildDeadlineMs));
        const std::string output = process.readAll().toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(process.exitCode(), 0) << output;
        // A skipped child also exits with 0. The summary must therefore show one passed test,
        // which proves the child saw the variable and ran its case.
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        for (const char* report : { "Sanitizer", "runtime error", kRanAfterTheApplication })
            EXPECT_EQ(output.find(report), std::string::npos) << output;
    }
}
