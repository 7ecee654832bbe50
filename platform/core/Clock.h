#pragma once

// The one clock that timers, delayed calls and animations read. In the program it follows the
// monotonic system clock; tests switch to a manual clock and move it with advance(), which
// fires every timer that falls due, in order, on the calling (main) thread. A 5 s entry timer
// therefore costs a test no real time.

class Clock {
public:
    // Seconds on a monotonic scale; only differences mean anything.
    static double now();

    // Tests: from now on time stands still until advance() moves it.
    static void useManualClock(double start = 1000.0);
    static void useRealClock();
    static bool isManual();

    // Manual clock only: moves time forward by `seconds`, firing the timers due on the way,
    // each at its own fire date (so a timer sees Clock::now() equal to its fire date).
    static void advance(double seconds);

    // The time of day, in seconds since the Unix epoch: the system's clock. With the manual
    // clock it stands still and moves with now(), from the real time when the manual clock
    // started or from what setWallTime() set, so a clock on screen turns as tests advance.
    static double wallTime();
    // Manual clock only.
    static void setWallTime(double secondsSinceEpoch);
};
