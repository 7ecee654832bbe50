#pragma once

// The program's main: picks the Qt platform (the desktop's when there is a display, else VNC
// when QUELVARIN_VNC is set, else offscreen), starts Qt, makes the delegate, shows the window
// host, tells the delegate that launching finished and runs the main loop.

#include <functional>
#include <memory>

class ApplicationDelegate;

int applicationMain(int argc, char** argv, const std::function<std::shared_ptr<ApplicationDelegate>()>& makeDelegate);
