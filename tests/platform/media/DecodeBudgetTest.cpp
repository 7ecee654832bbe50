/*
 * Checks DecodeBudget, a byte budget that decoding threads reserve room from before they decode.
 * reserve() returns a Reservation that is either granted or refused; releasing it gives its bytes
 * back and may wake waiters. A request that fits is granted at once; one that can never fit is
 * refused at once; one that fits later waits in line, and waiters are served in the order they
 * asked. giveUp() refuses every waiter and every later request that would have to wait. Asker
 * places a request on its own thread so the test can watch it wait.
 */
#include "platform/media/DecodeBudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

// A tiny capacity keeps the arithmetic in the cases readable.
constexpr qint64 kCapacity = 100;

// Waits for a condition that another thread brings about; a generous deadline for a loaded
// machine, which only a fault reaches.
bool eventually(const std::function<bool()>& condition)
{
    // Busy-yields rather than sleeping, so the check runs as soon as the other thread acts; 60
    // seconds only matters on a stalled machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A request on a thread of its own, whose answer the test collects once it comes.
struct Asker {
    // held is declared before answer, so it is constructed before the async task that writes into
    // it starts. In destruction the order reverses: the future from std::async blocks until the
    // task finishes, and only then is held released.
    Asker(DecodeBudget& budget, qint64 bytes)
        : answer(std::async(std::launch::async, [&budget, bytes, this] {
            auto room = budget.reserve(bytes);
            const bool granted = room.isGranted();
            if (granted)
                held = std::move(room);
            return granted;
        }))
    {
    }
    // A zero-length wait reports whether the other thread has returned from reserve without
    // blocking this one.
    bool hasAnswered() const { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    DecodeBudget::Reservation held;
    std::future<bool> answer;
};

}

// Requests answered at once, whatever else holds room.
TEST(DecodeBudget, answersAtOnceWhenTheRequestFitsOrCanNeverBeServed)
{
    // Worked cases with capacity 100: 60 held + 40 asked = 100, granted; 101 can never fit,
    // refused. Nested: this thread holds 30 and asks 70, total 100, granted; holding 60 and asking
    // 50 (110) would wait on itself, so it is refused. After giveUp, 30 + 70 still fits, while 60
    // + 50 is refused rather than queued.
    const struct {
        const char* label;
        qint64 heldByAnotherThread;
        qint64 heldByThisThread;
        bool gaveUp;
        qint64 asked;
        bool granted;
    } cases[] = {
        { "room to spare", 60, 0, false, 40, true },
        { "exactly the capacity", 0, 0, false, kCapacity, true },
        { "one byte more than the capacity, never", 0, 0, false, kCapacity + 1, false },
        { "more than the capacity while nothing else is held", 0, 0, false, 5 * kCapacity, false },
        { "a nested request with room", 0, 30, false, 70, true },
        { "a nested request without room is refused, not left waiting for itself", 0, 60, false, 50, false },
        { "after giving up, a request that fits", 30, 0, true, 70, true },
        { "after giving up, a request that would wait", 60, 0, true, 50, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DecodeBudget budget(kCapacity);
        std::optional<Asker> other;
        if (c.heldByAnotherThread > 0) {
            // The other thread's request must be granted before this thread asks, so the held
            // bytes are really in use.
            other.emplace(budget, c.heldByAnotherThread);
            ASSERT_TRUE(other->answer.get());
        }
        DecodeBudget::Reservation mine;
        if (c.heldByThisThread > 0)
            mine = budget.reserve(c.heldByThisThread);
        if (c.gaveUp)
            budget.giveUp();
        // Asked on this thread: a wait would hang the test, which is the fault.
        auto room = budget.reserve(c.asked);
        EXPECT_EQ(room.isGranted(), c.granted);
        // Only a granted request adds its size to the bytes in use; a refusal adds nothing.
        EXPECT_EQ(budget.bytesInUse(), c.heldByAnotherThread + c.heldByThisThread + (c.granted ? c.asked : 0));
        EXPECT_LE(budget.peakBytesInUse(), kCapacity);
        room.release();
        mine.release();
        if (other)
            other->held.release();
        EXPECT_EQ(budget.bytesInUse(), 0) << "every reservation gives its room back";
    }
}

// 60 is held, so 50 (110 in total) waits; once the 60 is released the 50 is granted. The peak
// stays 60, since the two were never held together.
TEST(DecodeBudget, aRequestWithoutRoomWaitsUntilRoomIsGivenBack)
{
    DecodeBudget budget(kCapacity);
    auto first = budget.reserve(60);
    ASSERT_TRUE(first);
    Asker second(budget, 50);
    ASSERT_TRUE(eventually([&] { return budget.waitingCount() == 1; }));
    EXPECT_FALSE(second.hasAnswered());
    EXPECT_EQ(budget.bytesInUse(), 60);
    first.release();
    EXPECT_TRUE(second.answer.get());
    EXPECT_EQ(budget.bytesInUse(), 50);
    EXPECT_EQ(budget.peakBytesInUse(), 60);
}

// A large decode at the head of the line is served before smaller ones that came after it,
// even those that would fit at once: otherwise a stream of thumbnails could starve it.
TEST(DecodeBudget, waitersAreServedInTheOrderTheyAsked)
{
    // 60 held; 80 waits; 10 would fit beside the 60 (70) but queues behind the 80. After the
    // release, 80 is granted and then 10 fits beside it, 90 in all.
    DecodeBudget budget(kCapacity);
    auto held = budget.reserve(60);
    Asker large(budget, 80);
    ASSERT_TRUE(eventually([&] { return budget.waitingCount() == 1; }));
    Asker small(budget, 10);
    ASSERT_TRUE(eventually([&] { return budget.waitingCount() == 2; }));
    EXPECT_FALSE(small.hasAnswered()) << "a small request does not pass a large one that waits";
    held.release();
    EXPECT_TRUE(large.answer.get());
    EXPECT_TRUE(small.answer.get()) << "the next in line is woken when it fits beside the first";
    EXPECT_EQ(budget.bytesInUse(), 90);
}

// The budget is full, so all three wait, even 100, which alone equals the capacity. giveUp refuses
// them all, empties the queue, and leaves the held 100 untouched.
TEST(DecodeBudget, givingUpRefusesEveryWaiter)
{
    DecodeBudget budget(kCapacity);
    auto held = budget.reserve(kCapacity);
    std::vector<std::unique_ptr<Asker>> waiters;
    for (qint64 bytes : { 10, 50, 100 })
        waiters.push_back(std::make_unique<Asker>(budget, bytes));
    ASSERT_TRUE(eventually([&] { return budget.waitingCount() == 3; }));
    budget.giveUp();
    for (auto& waiter : waiters)
        EXPECT_FALSE(waiter->answer.get());
    EXPECT_EQ(budget.waitingCount(), 0);
    EXPECT_EQ(budget.bytesInUse(), kCapacity);
}

// Many decodes of mixed sizes at once: all are served, never more than the capacity together.
TEST(DecodeBudget, manyThreadsAtOnceNeverHoldMoreThanTheCapacity)
{
    // Twelve threads make fifty requests each, sized 10 to 99, so every request fits alone; for
    // example t = 1, round = 2 asks 10 + (37 + 22) % 90 = 69. heldTogether is the test's own count
    // of live reservations.
    DecodeBudget budget(kCapacity);
    std::atomic<qint64> heldTogether { 0 };
    std::atomic<qint64> mostSeen { 0 };
    std::atomic<int> served { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 12; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                auto room = budget.reserve(10 + (t * 37 + round * 11) % 90);
                if (!room)
                    continue;
                const qint64 now = heldTogether += room.bytes();
                qint64 seen = mostSeen;
                // Raises mostSeen to now unless another thread has already recorded a larger
                // value; compare_exchange_weak reloads seen when it fails, so the loop ends.
                while (now > seen && !mostSeen.compare_exchange_weak(seen, now)) { }
                std::this_thread::yield();
                heldTogether -= room.bytes();
                ++served;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // 600 services prove that no request was refused; waiting is allowed, refusal is not.
    EXPECT_EQ(served, 12 * 50) << "nothing that fits alone is refused";
    EXPECT_LE(mostSeen, kCapacity);
    EXPECT_LE(budget.peakBytesInUse(), kCapacity);
    EXPECT_EQ(budget.bytesInUse(), 0);
}
