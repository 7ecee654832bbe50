#include "platform/core/Timer.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>

namespace {

// A repeating timer fires at most this often, so an interval of 0 cannot spin the loop.
constexpr double kMinimumInterval = 0.0001;

struct ClockState {
    std::atomic<bool> manual { false };
    std::atomic<double> manualNow { 0 };
    // Manual clock: the wall time is manualNow plus this.
    std::atomic<double> manualWallOffset { 0 };
};

ClockState& clockState()
{
    static ClockState state;
    return state;
}

double systemWallSeconds()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double steadySeconds()
{
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count() + 1.0;
}

}

// The run loop's scheduled timers, filed by fire date so that scheduling, invalidating and
// finding the next timer due cost O(log n) whatever the number of timers (a server keeps a
// time-out per client). Main thread only. With the real clock one QTimer is armed for the
// earliest fire date, and re-armed only when that date changes; with the manual clock only
// Clock::advance fires.
//
// The list is never destroyed: objects that live until the process ends (shared instances in
// function statics) invalidate their timers from their destructors, which run at exit in no
// order we control. The QTimer belongs to the application object and goes with it.
class TimerScheduler {
public:
    static TimerScheduler& shared()
    {
        static auto* scheduler = new TimerScheduler;
        return *scheduler;
    }

    void add(std::shared_ptr<Timer> timer)
    {
        file(std::move(timer));
        rearm();
    }

    void remove(Timer* timer)
    {
        if (unfile(timer))
            rearm();
    }

    void fireDue(double until)
    {
        while (!m_timers.empty() && m_timers.begin()->first.date <= until) {
            auto timer = m_timers.begin()->second;
            unfile(timer.get());
            if (clockState().manual)
                clockState().manualNow = std::max(clockState().manualNow.load(), timer->fireDate());
            timer->fireScheduled();
            // A repeating timer has moved its fire date on; it is filed again under that one.
            if (timer->isValid() && !timer->m_filed)
                file(std::move(timer));
        }
        rearm();
    }

    void rearm()
    {
        if (clockState().manual || !QCoreApplication::instance()) {
            if (m_qtimer)
                m_qtimer->stop();
            m_armedDate.reset();
            return;
        }
        if (!m_qtimer) {
            m_qtimer = new QTimer(QCoreApplication::instance());
            m_qtimer->setSingleShot(true);
            m_qtimer->setTimerType(Qt::PreciseTimer);
            QObject::connect(m_qtimer.data(), &QTimer::timeout, [this] {
                m_armedDate.reset();
                fireDue(Clock::now());
            });
        }
        if (m_timers.empty()) {
            m_qtimer->stop();
            m_armedDate.reset();
            return;
        }
        double earliest = m_timers.begin()->first.date;
        if (m_armedDate == earliest && m_qtimer->isActive())
            return;
        m_armedDate = earliest;
        double delay = std::max(0.0, earliest - Clock::now());
        m_qtimer->start(int(std::ceil(std::min(delay, 1e6) * 1000)));
    }

private:
    struct Key {
        double date;
        uint64_t sequence;
        bool operator<(const Key& other) const
        {
            return date != other.date ? date < other.date : sequence < other.sequence;
        }
    };

    void file(std::shared_ptr<Timer> timer)
    {
        if (timer->m_filed)
            unfile(timer.get());
        timer->m_filed = true;
        timer->m_filedDate = timer->fireDate();
        timer->m_filedSequence = m_nextSequence++;
        Key key { timer->m_filedDate, timer->m_filedSequence };
        m_timers.emplace(key, std::move(timer));
    }

    bool unfile(Timer* timer)
    {
        if (!timer->m_filed)
            return false;
        timer->m_filed = false;
        m_timers.erase(Key { timer->m_filedDate, timer->m_filedSequence });
        return true;
    }

    std::map<Key, std::shared_ptr<Timer>> m_timers;
    uint64_t m_nextSequence { 0 };
    QPointer<QTimer> m_qtimer;
    // The fire date the QTimer is armed for, while it is.
    std::optional<double> m_armedDate;
};

double Clock::now()
{
    return clockState().manual ? clockState().manualNow.load() : steadySeconds();
}

void Clock::useManualClock(double start)
{
    clockState().manualWallOffset = systemWallSeconds() - start;
    clockState().manualNow = start;
    clockState().manual = true;
    TimerScheduler::shared().rearm();
}

void Clock::useRealClock()
{
    clockState().manual = false;
    TimerScheduler::shared().rearm();
}

bool Clock::isManual()
{
    return clockState().manual;
}

double Clock::wallTime()
{
    return clockState().manual ? clockState().manualNow + clockState().manualWallOffset : systemWallSeconds();
}

void Clock::setWallTime(double secondsSinceEpoch)
{
    if (clockState().manual)
        clockState().manualWallOffset = secondsSinceEpoch - clockState().manualNow;
}

void Clock::advance(double seconds)
{
    if (!clockState().manual)
        return;
    double target = clockState().manualNow + std::max(0.0, seconds);
    TimerScheduler::shared().fireDue(target);
    clockState().manualNow = target;
}

Timer::Timer(double interval, bool repeats, Callback callback, Value userInfo)
    : m_interval(repeats ? std::max(interval, kMinimumInterval) : std::max(interval, 0.0))
    , m_repeats(repeats)
    , m_fireDate(Clock::now() + m_interval)
    , m_callback(std::move(callback))
    , m_userInfo(std::move(userInfo))
{
}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback callback, Value userInfo)
{
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(callback), std::move(userInfo));
    if (isMainThread())
        TimerScheduler::shared().add(timer);
    else
        dispatchAsyncMain([timer] {
            if (timer->isValid())
                TimerScheduler::shared().add(timer);
        });
    return timer;
}

std::shared_ptr<Timer> Timer::singleShot(double delay, std::function<void()> callback)
{
    return scheduled(delay, false, [callback = std::move(callback)](Timer&) { callback(); });
}

void Timer::invalidate()
{
    if (!m_valid)
        return;
    m_valid = false;
    // Dropping the callback releases what it captured, as invalidating releases a target.
    // fire() runs a copy, so this is safe from inside the callback.
    m_callback = nullptr;
    TimerScheduler::shared().remove(this);
}

void Timer::fire()
{
    if (!m_valid)
        return;
    auto self = shared_from_this();
    auto callback = m_callback;
    if (!m_repeats)
        invalidate();
    if (callback)
        callback(*this);
}

void Timer::fireScheduled()
{
    if (!m_valid)
        return;
    if (m_repeats) {
        // Missed fires are skipped, not queued up.
        m_fireDate += m_interval;
        double now = Clock::now();
        if (m_fireDate <= now && !Clock::isManual())
            m_fireDate = now + m_interval;
    }
    fire();
}
