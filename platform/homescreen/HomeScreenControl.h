#pragma once

// The home screen's control channel for tests and scripts: one command a line on an input
// descriptor, one answer line for each on an output descriptor. It stands for the user in
// front of the phone and for looking at its screen:
//
//   launch ID      tap the application's icon          -> "ok" or "unknown"
//   switcher ID    pick the application in the switcher -> "ok" or "unknown"
//   uninstall ID   uninstall the application           -> "ok" or "unknown"
//   visible        identifiers of the visible icons, sorted, separated by spaces
//   front          identifier of the application in front ("" for the home screen)
//   relayouts      how often the icon model laid its icons out
//   lastalert      the last alert shown: title, message, buttons (comma-separated), separated
//                  by tabs, with line breaks written as "\n"; "" when none was shown
//
// Anything else answers "error". End of input quits the home screen.

#include <QSocketNotifier>
#include <memory>
#include <string>

class HomeScreen;

class HomeScreenControl {
public:
    // A negative input descriptor reads nothing: commands then come only through handleCommand.
    HomeScreenControl(HomeScreen& screen, int inputDescriptor, int outputDescriptor);

    std::string handleCommand(const std::string& line);

private:
    void readInput();
    void writeLine(const std::string& line);

    HomeScreen& m_screen;
    int m_input;
    int m_output;
    std::string m_pending;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
