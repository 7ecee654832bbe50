#pragma once

// The memory that picture decodes may hold together, across every thread of the process.
//
// Each decode is bounded on its own (ImageDecoder::maximumDecodedBytes), but twelve decodes
// side by side, each within that bound, can hold gigabytes between them: a progressive JPEG
// keeps coefficients for the whole picture even when only a thumbnail comes out. So every
// decode first reserves what it will hold and waits until that fits beside the decodes under
// way; what could never fit is refused at once.
//
// Waiters are served in the order they asked: a large decode at the head of the line is not
// passed by a stream of small ones, so it cannot be starved. Two traps are closed:
//  - A thread that already holds a reservation (a decode inside a decode) is never made to
//    wait: the room it would wait for may be its own. It gets the room free at that moment or
//    a refusal.
//  - At the program's end (giveUp, which the process-wide budget takes from
//    RunLoop::endWorkers) every waiter is refused, so no worker hangs on a decode that will
//    never get room and the end can join it.

#include <QtGlobal>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

class DecodeBudget {
public:
    // Room for the largest picture the single-decode bound lets through, whole: a 100-megapixel
    // progressive photo with full-resolution colour, turned upright, holds about 1.3 GiB (its
    // pixels twice, 381 MiB each, and 571 MiB of coefficients). Several thumbnails of such
    // pictures still fit side by side, while twelve of them at once (5 GB and more) do not.
    static constexpr qint64 processBudgetBytes = qint64(1536) << 20;

    explicit DecodeBudget(qint64 capacityBytes);
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    // The one budget every picture decode of the process reserves from; it gives up at the end
    // of the program's workers.
    static DecodeBudget& processWide();

    // Held room; released when it goes. An empty one (isGranted false) is a refusal.
    class Reservation {
    public:
        Reservation() = default;
        ~Reservation() { release(); }
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&& other) noexcept;
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;

        bool isGranted() const { return m_budget != nullptr; }
        explicit operator bool() const { return isGranted(); }
        qint64 bytes() const { return m_bytes; }
        void release();

    private:
        friend class DecodeBudget;
        Reservation(DecodeBudget* budget, qint64 bytes, std::thread::id thread)
            : m_budget(budget)
            , m_bytes(bytes)
            , m_thread(thread)
        {
        }
        DecodeBudget* m_budget { nullptr };
        qint64 m_bytes { 0 };
        // The thread that asked, whose later requests count as nested while this is held.
        std::thread::id m_thread;
    };

    // Waits, as long as it takes, until `bytes` fit beside what is held, then holds them.
    // Refused at once: more than the capacity, or a nested request that does not fit now; and
    // refused as soon as the budget gives up, for a waiter or a later request that would wait.
    Reservation reserve(qint64 bytes);

    // Refuses every waiter now and every later request that would have to wait; requests that
    // fit at once are still granted, so a decode in hand may finish.
    void giveUp();

    qint64 capacity() const { return m_capacity; }
    // Tests and benchmarks: what is held now, the most ever held at once, and the waiters.
    qint64 bytesInUse() const;
    qint64 peakBytesInUse() const;
    int waitingCount() const;
    // Tests: a smaller budget, so that a few test-sized pictures contend for it; the peak
    // starts again.
    void setCapacityForTesting(qint64 capacityBytes);

private:
    Reservation grant(qint64 bytes, std::thread::id thread);
    bool fitsNow(qint64 bytes) const { return m_inUse + bytes <= m_capacity; }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    qint64 m_capacity;
    qint64 m_inUse { 0 };
    qint64 m_peak { 0 };
    bool m_gaveUp { false };
    // Tickets of the waiters in the order they asked; the front one is served first.
    std::deque<std::uint64_t> m_line;
    std::uint64_t m_nextTicket { 0 };
    // Reservations held by each thread, to tell a nested request.
    std::map<std::thread::id, int> m_heldByThread;
};
