#pragma once

// The program's main: picks the Qt platform (the desktop's when there is a display, else VNC
// when QUELVARIN_VNC is set, else offscreen), starts Qt, makes the delegate, shows the window
// host, tells the delegate that launching finished (with the launch options read from the
// command line) and that the application became active, and runs the main loop. The window
// losing and regaining the focus counts as the application resigning and becoming active
// again, as leaving a phone application and coming back to it does. SIGTERM, SIGINT and
// SIGHUP end the main loop as closing the window does, so the delegate hears that the
// application will terminate; then every worker of the program ends (RunLoop::endWorkers)
// before the application object goes.

#include "platform/ui/InterfaceOrientation.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ApplicationDelegate;
struct LaunchOptions;

int applicationMain(int argc, char** argv, const std::function<std::shared_ptr<ApplicationDelegate>()>& makeDelegate,
    const std::string& applicationName = "Quelvarin");

// The launch options of a command line (the arguments after the program's name, Qt's own
// already taken out): the first argument that is not an option is the URL to open; a path
// becomes the file URL of its absolute path, an address ("scheme://…") stays as it is.
LaunchOptions launchOptionsFromArguments(const std::vector<std::string>& arguments);

// The start orientation a scripted run asks for (QUELVARIN_ORIENTATION): the phone's number of
// a device orientation, 1 to 4; anything else is refused.
std::optional<DeviceOrientation> startOrientationFromText(const std::string& text);

// Turns the device as QUELVARIN_ORIENTATION asks, once launching has finished and before the
// first frame. The interface follows only when the front screen allows it; with no screen yet
// it stays upright until the first screen comes and answers.
void applyStartOrientation();
