#pragma once

// Runs the `homescreen` program as a separate process for tests, with its control channel:
// start() waits until it is up, command() sends one control line and answers the reply line,
// finish() ends it through its input and answers its exit status (a sanitizer finding in the
// home screen makes that non-zero). The destructor kills a home screen still running.

#include <QProcess>
#include <string>

class HomeScreenProcess {
public:
    struct Options {
        std::string program;
        std::string tweaks;
        std::string applications;
        std::string sharedCaches;
        std::string runtime;
        std::string systemVersion { "5.1" };
    };

    explicit HomeScreenProcess(Options options);
    ~HomeScreenProcess();

    // False when the program did not start or did not report "ready" in time.
    bool start();
    // The answer line, or "<no answer>" when none came.
    std::string command(const std::string& line);
    // Stops and resumes the whole process, as a hung home screen.
    void pause();
    void resume();
    // Ends the home screen by closing its input; its exit code, or -1 when it did not exit.
    int finish();

private:
    std::string readLine();

    Options m_options;
    QProcess m_process;
};
