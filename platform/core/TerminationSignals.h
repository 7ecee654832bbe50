#pragma once

// SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C, the terminal closed) end the program the way
// closing its window does: the main loop is asked to end, so the delegate hears that the
// application will terminate and the program saves what it must. The signal handler only
// writes a byte to a pipe; the main loop reads it and runs the callback on the main thread. A
// second signal of the same kind ends the program at once, as the default action does, should
// the orderly end hang.

#include <functional>

class TerminationSignals {
public:
    // Needs the Qt application object; installing again replaces the callback.
    static bool install(std::function<void()> onSignal);
};
