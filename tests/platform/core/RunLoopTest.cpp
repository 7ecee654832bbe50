/*
 * Tests timers against a manual clock that the fixture switches on for its tests, so
 * Clock::advance fires them deterministically. It then checks a real-clock timer through
 * RunLoop::runUntil and hops from worker threads to the main thread. The last test covers
 * WorkQueue priority order and its limit on concurrent items.
 */
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/core/WorkQueue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

class ManualClockTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::useManualClock(); }
    // Restores the real clock, so tests that wait on the event loop afterwards see real time.
    void TearDown() override { Clock::useRealClock(); }
};

TEST_F(ManualClockTest, timersFireInFireDateOrderAtTheirOwnTime)
{
    std::vector<std::pair<int, double>> fired;
    double start = Clock::now();
    // Timers are created out of date order: the later one first.
    auto late = Timer::singleShot(2.0, [&] { fired.push_back({ 2, Clock::now() - start }); });
    auto early = Timer::singleShot(0.5, [&] { fired.push_back({ 1, Clock::now() - start }); });
    Clock::advance(0.4);
    EXPECT_TRUE(fired.empty());
    // One advance crosses both dates, yet each callback reads Clock::now as exactly its own date
    // (0.5 and 2.0), not 5.4. The exact double comparisons below depend on that.
    Clock::advance(5.0);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0], std::make_pair(1, 0.5));
    EXPECT_EQ(fired[1], std::make_pair(2, 2.0));
    EXPECT_FALSE(early->isValid()) << "a one-shot timer invalidates itself after firing";
}

TEST_F(ManualClockTest, manyTimersFireByDateThenSchedulingOrderWithoutTheCancelledOnes)
{
    // Dates repeat so that ties occur; every third timer is cancelled, and one is cancelled
    // by the callback of a timer due at the same date.
    std::vector<std::pair<double, int>> fired;
    std::vector<std::shared_ptr<Timer>> timers;
    std::vector<std::pair<double, int>> expected;
    for (int i = 0; i < 300; ++i) {
        // 37 shares no factor with 50, so over 300 indices each delay from 0.0 to 4.9 occurs six
        // times. For example, i=1 gives 3.7 and i=51 gives 3.7 again, which creates the ties.
        double delay = double((i * 37) % 50) / 10.0;
        timers.push_back(Timer::singleShot(delay, [&fired, delay, i] { fired.push_back({ delay, i }); }));
        if (i % 3 != 0)
            expected.push_back({ delay, i });
    }
    for (int i = 0; i < 300; i += 3)
        timers[size_t(i)]->invalidate();
    // canceller is scheduled before victim at the same 2.5 date, so it fires first and invalidates
    // victim before its turn. Only -1 is expected.
    std::shared_ptr<Timer> victim;
    auto canceller = Timer::singleShot(2.5, [&] {
        fired.push_back({ 2.5, -1 });
        victim->invalidate();
    });
    victim = Timer::singleShot(2.5, [&] { fired.push_back({ 2.5, -2 }); });
    expected.push_back({ 2.5, -1 });
    int ticks = 0;
    auto repeating = Timer::scheduled(1.0, true, [&](Timer&) { ++ticks; });
    // Sorts by date only. stable_sort keeps push order within a date, and push order equals
    // scheduling order. The loop's 2.5 timers therefore stay ahead of -1.
    std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.first < b.first; });
    Clock::advance(10.0);
    EXPECT_EQ(fired, expected);
    // Ten ticks, at 1.0 through 10.0.
    EXPECT_EQ(ticks, 10) << "a repeating timer is filed again under each next date";
    // Its callback refers to the local ticks.
    repeating->invalidate();
}

TEST_F(ManualClockTest, repeatingTimerKeepsItsScheduleUntilInvalidatedFromItsCallback)
{
    int count = 0;
    // The dictionary passed last comes back through t.userInfo(). Invalidating at the third call
    // stops it, though ten seconds elapse.
    auto timer = Timer::scheduled(1.0, true, [&](Timer& t) {
        EXPECT_EQ(t.userInfo().stringFor("tag"), "x");
        if (++count == 3)
            t.invalidate();
    }, Value::Dictionary { { "tag", "x" } });
    Clock::advance(10.0);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(ManualClockTest, invalidatedTimerNeverFiresAndReleasesItsCapture)
{
    auto capture = std::make_shared<int>(1);
    std::weak_ptr<int> watch = capture;
    bool fired = false;
    auto timer = Timer::singleShot(1.0, [&fired, capture] { fired = true; });
    capture.reset();
    // After capture.reset, the timer's lambda holds the only reference. watch expiring here,
    // before any advance, shows that invalidate itself drops the callback.
    timer->invalidate();
    EXPECT_TRUE(watch.expired());
    Clock::advance(2.0);
    EXPECT_FALSE(fired);
}

TEST(RunLoop, realClockTimerFiresThroughTheEventLoop)
{
    bool fired = false;
    auto timer = Timer::singleShot(0.01, [&] { fired = true; });
    // Returns true once the predicate holds within 5.0.
    EXPECT_TRUE(RunLoop::runUntil([&] { return fired; }, 5.0));
}

TEST(RunLoop, dispatchSyncMainRunsInlineOnTheMainThread)
{
    bool ran = false;
    dispatchSyncMain([&] { ran = true; });
    EXPECT_TRUE(ran) << "a blocking hop to the own thread would deadlock";
}

TEST(RunLoop, backgroundWorkReachesTheMainThreadInOrder)
{
    std::vector<int> order;
    std::atomic<bool> syncDone { false };
    // The worker blocks in dispatchSyncMain until the main thread serves it. runUntil must
    // therefore pump before join; joining first would deadlock.
    std::thread worker([&] {
        dispatchAsyncMain([&] { order.push_back(1); });
        dispatchAsyncMain([&] { order.push_back(2); });
        dispatchSyncMain([&] {
            EXPECT_TRUE(isMainThread());
            order.push_back(3);
        });
        syncDone = true;
    });
    EXPECT_TRUE(RunLoop::runUntil([&] { return syncDone.load(); }, 5.0));
    worker.join();
    // The two async blocks run in posting order, and the sync block runs after them.
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 3 }));
}

TEST(WorkQueue, runsHigherPrioritiesFirstAndAtMostTheLimitAtOnce)
{
    // The order is read with one worker: with two, the items start side by side and the order
    // in which they record themselves is the scheduler's, not the queue's.
    {
        WorkQueue queue(1);
        std::atomic<bool> release { false };
        // Holds the single worker, so the next four items all queue together and are ordered only
        // by priority.
        queue.enqueue([&] { while (!release) std::this_thread::yield(); });
        // Waits until the blocker has left the pending list, meaning it has started.
        while (queue.pendingCount() != 0)
            std::this_thread::yield();
        std::vector<int> order;
        for (auto [id, priority] : { std::pair { 1, WorkQueue::Priority::Low }, { 2, WorkQueue::Priority::Normal },
                 { 3, WorkQueue::Priority::High }, { 4, WorkQueue::Priority::Normal } })
            queue.enqueue([&order, id] { order.push_back(id); }, priority);
        release = true;
        queue.waitUntilAllDone();
        // 3 is High, 2 and 4 are Normal in submission order, and 1 is Low.
        EXPECT_EQ(order, (std::vector<int> { 3, 2, 4, 1 })) << "by priority, then in order of submission";
    }

    WorkQueue queue(2);
    std::atomic<int> running { 0 }, maxRunning { 0 }, finished { 0 };
    for (int i = 0; i < 8; ++i) {
        queue.enqueue([&] {
            int now = ++running;
            int seen = maxRunning.load();
            // On failure, compare_exchange_weak reloads seen. The loop stops once maxRunning is at
            // least now or the swap succeeds.
            while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) { }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            --running;
            ++finished;
        });
    }
    queue.waitUntilAllDone();
    EXPECT_EQ(finished.load(), 8);
    EXPECT_LE(maxRunning.load(), 2);
    queue.shutdown();
    // After shutdown, enqueue refuses work by returning false.
    EXPECT_FALSE(queue.enqueue([] { }));
}
