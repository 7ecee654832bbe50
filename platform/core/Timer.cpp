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
#include <mutex>
#include <vector>

namespace {

// A repeating timer fires at most this often, so an interval of 0 cannot spin the loop.
constexpr double kMinimumInterval = 0.0001;

struct ClockState {
    std::atomic<bool> manual { false };
    std::atomic<double> manualNow { 0 };
};

ClockState& clockState()
{
    static ClockState state;
    return state;
}

double steadySeconds()
{
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count() + 1.0;
}

// The run loop's list of scheduled timers. Main thread only. With the real clock one QTimer
// is armed for the earliest fire date; with the manual clock only Clock::advance fires.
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
        m_timers.push_back(std::move(timer));
        rearm();
    }

    void remove(const Timer* timer)
    {
        std::erase_if(m_timers, [&](auto& t) { return t.get() == timer; });
        rearm();
    }

    void fireDue(double until)
    {
        while (auto timer = earliestDue(until)) {
            if (clockState().manual)
                clockState().manualNow = std::max(clockState().manualNow.load(), timer->fireDate());
            timer->fireScheduled();
        }
        rearm();
    }

    void rearm()
    {
        if (clockState().manual || !QCoreApplication::instance()) {
            if (m_qtimer)
                m_qtimer->stop();
            return;
        }
        if (!m_qtimer) {
            m_qtimer = new QTimer(QCoreApplication::instance());
            m_qtimer->setSingleShot(true);
            m_qtimer->setTimerType(Qt::PreciseTimer);
            QObject::connect(m_qtimer.data(), &QTimer::timeout, [this] { fireDue(Clock::now()); });
        }
        if (m_timers.empty()) {
            m_qtimer->stop();
            return;
        }
        double earliest = (*std::min_element(m_timers.begin(), m_timers.end(),
                               [](auto& a, auto& b) { return a->fireDate() < b->fireDate(); }))->fireDate();
        double delay = std::max(0.0, earliest - Clock::now());
        m_qtimer->start(int(std::ceil(std::min(delay, 1e6) * 1000)));
    }

private:
    std::shared_ptr<Timer> earliestDue(double until)
    {
        std::shared_ptr<Timer> best;
        for (auto& t : m_timers) {
            if (t->isValid() && t->fireDate() <= until && (!best || t->fireDate() < best->fireDate()))
                best = t;
        }
        return best;
    }

    std::vector<std::shared_ptr<Timer>> m_timers;
    QPointer<QTimer> m_qtimer;
};

}

double Clock::now()
{
    return clockState().manual ? clockState().manualNow.load() : steadySeconds();
}

void Clock::useManualClock(double start)
{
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
