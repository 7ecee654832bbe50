/*
 * Runs the program from launch to exit. It picks the Qt platform before Qt starts, brings up the
 * window host and the delegate, and reports launching with the options read from the command line.
 * It then applies any requested start orientation and reports the application as active. Focus
 * changes are turned into resign and return events. When the main loop ends, the delegate hears of
 * termination, the workers end, and only then is the application state reset.
 */
#include "platform/ui/ApplicationMain.h"

#include "platform/core/DecoderMessageFilter.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/TerminationSignals.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/InterfaceRotation.h"
#include "platform/ui/WindowHost.h"

#include <QDir>
#include <QGuiApplication>
#include <QUrl>
#include <cstdlib>

void applyStartOrientation()
{
    const char* value = std::getenv("QUELVARIN_ORIENTATION");
    // An unset or empty variable leaves the device as it is, with no message.
    if (!value || !*value)
        return;
    auto orientation = startOrientationFromText(value);
    if (!orientation) {
        logLine("QUELVARIN_ORIENTATION takes 1 (portrait), 2 (upside down), 3 or 4 (landscape); the device stays in portrait");
        return;
    }
    Device::setOrientation(*orientation);
    // This first turn is not animated, because it happens before the first frame.
    InterfaceRotation::followDeviceOrientation(InterfaceRotation::Animated::No);
}

namespace {
void choosePlatform()
{
    // An explicit QT_QPA_PLATFORM always wins. This must run before QGuiApplication is built,
    // because Qt reads the platform when the application object is constructed.
    if (std::getenv("QT_QPA_PLATFORM"))
        return;
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
        return;
    // Only a non-empty QUELVARIN_VNC selects VNC; with no display at all, the fallback is
    // offscreen.
    if (const char* vnc = std::getenv("QUELVARIN_VNC"); vnc && *vnc)
        qputenv("QT_QPA_PLATFORM", "vnc:size=640x960");
    else
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
}

LaunchOptions launchOptionsFromArguments(const std::vector<std::string>& arguments)
{
    LaunchOptions options;
    for (const auto& argument : arguments) {
        // Options are skipped, and the loop stops after the first other argument, so later
        // arguments are ignored.
        if (argument.empty() || argument.front() == '-')
            continue;
        const QString text = QString::fromStdString(argument);
        // "file:///…", "http://…"; a file name may hold a colon, but no "://".
        const QUrl url(text, QUrl::StrictMode);
        if (url.isValid() && text.contains("://") && !text.startsWith('/'))
            options.url = url.toString(QUrl::FullyEncoded).toStdString();
        else
            options.url = QUrl::fromLocalFile(QDir::current().absoluteFilePath(text)).toString(QUrl::FullyEncoded).toStdString();
        break;
    }
    return options;
}

int applicationMain(int argc, char** argv, const std::function<std::shared_ptr<ApplicationDelegate>()>& makeDelegate,
    const std::string& applicationName)
{
    DecoderMessageFilter::install();
    choosePlatform();
    QGuiApplication qtApplication(argc, argv);
    QGuiApplication::setApplicationName(QString::fromStdString(applicationName));
    // The signals quit the main loop instead of killing the process, so exec returns and the
    // termination steps below still run.
    TerminationSignals::install([] { QCoreApplication::quit(); });
    auto& application = Application::shared();
    WindowHost host;
    host.show();
    host.scheduleSnapshotFromEnvironment();
    // With no factory, or a null delegate, no launch or activity events are sent.
    auto delegate = makeDelegate ? makeDelegate() : nullptr;
    application.setDelegate(delegate);
    if (delegate) {
        std::vector<std::string> arguments;
        const QStringList qtArguments = QGuiApplication::arguments();
        // Index 0 is the program's name, and Qt has already removed its own options from this
        // list.
        for (qsizetype i = 1; i < qtArguments.size(); ++i)
            arguments.push_back(qtArguments[i].toStdString());
        delegate->applicationDidFinishLaunchingWithOptions(application, launchOptionsFromArguments(arguments));
        // The orientation is applied after launching has finished, so the delegate's screens
        // exist, and before the application is reported active.
        applyStartOrientation();
        delegate->applicationDidBecomeActive(application);
        // The launch itself already made the application active: only a return after the
        // window lost the focus is reported again.
        auto resigned = std::make_shared<bool>(false);
        // Both flags live in shared storage because Qt keeps its own copy of the lambda, and the
        // flags must persist across calls.
        auto wasActive = std::make_shared<bool>(false);
        QObject::connect(&qtApplication, &QGuiApplication::applicationStateChanged, &qtApplication,
            [delegate, resigned, wasActive](Qt::ApplicationState state) {
                auto& application = Application::shared();
                // Trace: the first activation only sets wasActive. A later loss of focus sets
                // resigned and calls willResignActive. The next activation calls didBecomeActive
                // and clears resigned. Inactive states before the first activation are ignored.
                if (state == Qt::ApplicationActive) {
                    if (*resigned)
                        delegate->applicationDidBecomeActive(application);
                    *resigned = false;
                    *wasActive = true;
                } else if (*wasActive && !*resigned) {
                    *resigned = true;
                    delegate->applicationWillResignActive(application);
                }
            });
    }
    int result = QGuiApplication::exec();
    if (delegate)
        delegate->applicationWillTerminate(application);
    // Every worker ends while the application object and the screens its jobs report to are
    // still there; nothing of theirs runs once those go.
    RunLoop::endWorkers();
    // Reset comes last, after the delegate and the workers are done with the application object.
    application.reset();
    return result;
}

std::optional<DeviceOrientation> startOrientationFromText(const std::string& text)
{
    // Only a single character is accepted, so "12" is refused. Its digit value is checked by
    // isValidInterfaceOrientation before it is used as an orientation.
    if (text.size() == 1 && isValidInterfaceOrientation(text[0] - '0'))
        return DeviceOrientation(text[0] - '0');
    return std::nullopt;
}
