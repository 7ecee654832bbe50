#pragma once

// The time of day the status bar shows (local time, hours and minutes, from Clock::wallTime),
// and when it next changes. The screen is otherwise drawn only when something on it changes,
// so whatever shows the screen redraws it when the minute turns.

#include <QString>

class StatusBarClock {
public:
    // "20:44".
    static QString text();
    // Seconds until text() changes: to the start of the next local minute, more than 0.
    static double secondsToNextMinute();
};
