/*
 * Limits how many bytes of decoding run at once across the process. reserve() grants room at once
 * when it is free and nobody is queued; otherwise the caller takes a ticket and waits in
 * first-come order. release() returns the room and wakes the waiters. After giveUp(), nobody
 * waits: each request gets room only when fitsNow holds. A thread that already holds room never
 * queues, so it cannot wait on its own bytes.
 */
#include "platform/media/DecodeBudget.h"

#include "platform/core/RunLoop.h"

#include <algorithm>

DecodeBudget::DecodeBudget(qint64 capacityBytes)
    : m_capacity(capacityBytes)
{
}

DecodeBudget& DecodeBudget::processWide()
{
    // Never destroyed: a worker may still release its room while the program's statics go.
    static DecodeBudget* budget = [] {
        // The lambda registered with RunLoop::addWorker calls giveUp, which frees any waiters.
        auto* made = new DecodeBudget(processBudgetBytes);
        RunLoop::addWorker([made] { made->giveUp(); });
        return made;
    }();
    return *budget;
}

DecodeBudget::Reservation DecodeBudget::reserve(qint64 bytes)
{
    // Negative requests count as zero bytes.
    bytes = std::max<qint64>(bytes, 0);
    const auto thread = std::this_thread::get_id();
    std::unique_lock lock(m_mutex);
    // A request larger than the whole capacity is refused at once rather than waiting forever.
    if (bytes > m_capacity)
        return {};
    // A nested request never waits, and once the budget has given up nobody starts to.
    if (m_heldByThread.count(thread) != 0 || m_gaveUp) {
        if (!fitsNow(bytes))
            return {};
        return grant(bytes, thread);
    }
    // The fast path is taken only when the line is empty, so a small request cannot overtake a
    // waiting large one.
    if (m_line.empty() && fitsNow(bytes))
        return grant(bytes, thread);
    const std::uint64_t ticket = m_nextTicket++;
    m_line.push_back(ticket);
    m_changed.wait(lock, [&] { return m_gaveUp || (m_line.front() == ticket && fitsNow(bytes)); });
    m_line.erase(std::find(m_line.begin(), m_line.end(), ticket));
    // The next in line may fit in what is left, and a refused waiter leaves the front free.
    m_changed.notify_all();
    if (m_gaveUp && !fitsNow(bytes))
        return {};
    return grant(bytes, thread);
}

DecodeBudget::Reservation DecodeBudget::grant(qint64 bytes, std::thread::id thread)
{
    m_inUse += bytes;
    // m_heldByThread counts each thread's live reservations; this is how a nested request from
    // that thread is recognised.
    m_peak = std::max(m_peak, m_inUse);
    ++m_heldByThread[thread];
    return Reservation(this, bytes, thread);
}

void DecodeBudget::giveUp()
{
    {
        std::lock_guard lock(m_mutex);
        m_gaveUp = true;
    }
    m_changed.notify_all();
}

qint64 DecodeBudget::bytesInUse() const
{
    std::lock_guard lock(m_mutex);
    return m_inUse;
}

qint64 DecodeBudget::peakBytesInUse() const
{
    std::lock_guard lock(m_mutex);
    return m_peak;
}

int DecodeBudget::waitingCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_line.size());
}

void DecodeBudget::setCapacityForTesting(qint64 capacityBytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_capacity = capacityBytes;
        // The peak restarts from the current use. Waiters are woken to re-check under the new
        // capacity, while a request's size is compared with the capacity only when it arrives.
        m_peak = m_inUse;
    }
    m_changed.notify_all();
}

DecodeBudget::Reservation::Reservation(Reservation&& other) noexcept
    : m_budget(std::exchange(other.m_budget, nullptr))
    , m_bytes(std::exchange(other.m_bytes, 0))
    , m_thread(other.m_thread)
{
}

DecodeBudget::Reservation& DecodeBudget::Reservation::operator=(Reservation&& other) noexcept
{
    if (this != &other) {
        // Any room this reservation already holds is returned before it takes over the other
        // one's.
        release();
        m_budget = std::exchange(other.m_budget, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
        m_thread = other.m_thread;
    }
    return *this;
}

void DecodeBudget::Reservation::release()
{
    // Clearing the budget pointer makes a second release, or a release after a move, do nothing.
    DecodeBudget* budget = std::exchange(m_budget, nullptr);
    if (!budget)
        return;
    {
        std::lock_guard lock(budget->m_mutex);
        budget->m_inUse -= m_bytes;
        auto held = budget->m_heldByThread.find(m_thread);
        if (held != budget->m_heldByThread.end() && --held->second == 0)
            budget->m_heldByThread.erase(held);
    }
    m_bytes = 0;
    // Waiters are notified after the lock is dropped, so a woken thread can take the mutex at
    // once.
    budget->m_changed.notify_all();
}
