#include "platform/ui/ApplicationMain.h"

#include "platform/ui/Application.h"
#include "platform/ui/WindowHost.h"

#include <QGuiApplication>
#include <cstdlib>

namespace {
void choosePlatform()
{
    if (std::getenv("QT_QPA_PLATFORM"))
        return;
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
        return;
    if (const char* vnc = std::getenv("QUELVARIN_VNC"); vnc && *vnc)
        qputenv("QT_QPA_PLATFORM", "vnc:size=640x960");
    else
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
}

int applicationMain(int argc, char** argv, const std::function<std::shared_ptr<ApplicationDelegate>()>& makeDelegate)
{
    choosePlatform();
    QGuiApplication qtApplication(argc, argv);
    QGuiApplication::setApplicationName("Quelvarin");
    auto& application = Application::shared();
    WindowHost host;
    host.show();
    host.scheduleSnapshotFromEnvironment();
    auto delegate = makeDelegate ? makeDelegate() : nullptr;
    application.setDelegate(delegate);
    if (delegate) {
        delegate->applicationDidFinishLaunching(application);
        delegate->applicationDidBecomeActive(application);
    }
    int result = QGuiApplication::exec();
    if (delegate)
        delegate->applicationWillTerminate(application);
    application.reset();
    return result;
}
