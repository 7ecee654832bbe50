// The stand-in home-screen process: loads the tweak libraries, builds the home screen over a
// folder of application bundles and runs its main loop.
//
//   homescreen [--applications DIR] [--tweaks DIR] [--system-version V] [--control]
//
// The folders default to QUELVARIN_APPLICATIONS (else <app home>/Applications) and
// QUELVARIN_TWEAKS (else "DynamicLibraries" next to the program); the system version to
// QUELVARIN_SYSTEM_VERSION (else 5.1). --control reads commands on standard input and
// prints "ready" once the home screen is up (see HomeScreenControl.h).
#include "platform/core/DecoderMessageFilter.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/homescreen/HomeScreen.h"
#include "platform/homescreen/HomeScreenControl.h"
#include "platform/homescreen/TweakLoader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

namespace {

std::string environmentOr(const char* name, const std::string& fallback)
{
    auto value = qgetenv(name);
    return value.isEmpty() ? fallback : value.toStdString();
}

}

int main(int argc, char** argv)
{
    DecoderMessageFilter::install();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption applications("applications", "Folder of application bundles.", "dir");
    QCommandLineOption tweaks("tweaks", "Folder of tweak libraries.", "dir");
    QCommandLineOption systemVersion("system-version", "System version the home screen reports.", "version");
    QCommandLineOption control("control", "Read commands on standard input.");
    parser.addOptions({ applications, tweaks, systemVersion, control });
    parser.process(app);

    auto programFolder = QCoreApplication::applicationDirPath().toStdString();
    HomeScreen::Configuration configuration;
    configuration.applicationsDirectory = parser.isSet(applications)
        ? parser.value(applications).toStdString()
        : environmentOr("QUELVARIN_APPLICATIONS", FileSystem::join(Paths::homeDirectory(), "Applications"));
    configuration.systemVersion = parser.isSet(systemVersion) ? parser.value(systemVersion).toStdString()
                                                              : environmentOr("QUELVARIN_SYSTEM_VERSION", "5.1");
    auto tweakFolder = parser.isSet(tweaks) ? parser.value(tweaks).toStdString()
                                            : environmentOr("QUELVARIN_TWEAKS", FileSystem::join(programFolder, "DynamicLibraries"));

    HomeScreen::registerClasses();
    HomeScreen screen(configuration);
    // The phone's loader ran before the home screen made its application controller, which
    // is what lets a tweak see every application object being created.
    TweakLoader::loadTweaksIn(tweakFolder);
    screen.start();

    std::unique_ptr<HomeScreenControl> controlChannel;
    if (parser.isSet(control)) {
        controlChannel = std::make_unique<HomeScreenControl>(screen, 0, 1);
        std::printf("ready\n");
        std::fflush(stdout);
    }
    return app.exec();
}
