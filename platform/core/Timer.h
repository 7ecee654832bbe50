#pragma once

// Timer is a one-shot or repeating timer on the main run loop, read from Clock. As on the
// phone, the run loop keeps a scheduled timer alive until it is invalidated; a one-shot timer
// invalidates itself after firing. Holders keep a std::weak_ptr or std::shared_ptr and call
// invalidate() when they go away. Timers are scheduled and fired on the main thread.

#include "platform/core/Value.h"

#include <cstdint>
#include <functional>
#include <memory>

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Callback callback, Value userInfo = {});
    // A one-shot delayed call; cancel it with invalidate().
    static std::shared_ptr<Timer> singleShot(double delay, std::function<void()> callback);

    ~Timer();

    void invalidate();
    bool isValid() const { return m_valid; }
    // Runs the callback now; a one-shot timer is then invalidated, a repeating one keeps its schedule.
    void fire();

    double interval() const { return m_interval; }
    bool repeats() const { return m_repeats; }
    double fireDate() const { return m_fireDate; }
    const Value& userInfo() const { return m_userInfo; }

    // Internal: the scheduler's entry point.
    void fireScheduled();
    Timer(double interval, bool repeats, Callback callback, Value userInfo);

private:
    friend class TimerScheduler;

    double m_interval { 0 };
    bool m_repeats { false };
    bool m_valid { true };
    double m_fireDate { 0 };
    Callback m_callback;
    Value m_userInfo;
    // Where the scheduler filed this timer: the fire date it was filed under (a repeating
    // timer moves its fire date before its callback runs) and its filing order, which breaks
    // ties between equal dates.
    bool m_filed { false };
    double m_filedDate { 0 };
    uint64_t m_filedSequence { 0 };
};
