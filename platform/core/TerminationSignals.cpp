#include "platform/core/TerminationSignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A kill, Ctrl+C, and the terminal that started the program going away.
constexpr std::array kSignals { SIGTERM, SIGINT, SIGHUP };

int g_pipe[2] { -1, -1 };

std::function<void()>& callback()
{
    static std::function<void()> onSignal;
    return onSignal;
}

extern "C" void onTerminationSignal(int signal)
{
    const int savedErrno = errno;
    const char byte = char(signal);
    [[maybe_unused]] ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

}

bool TerminationSignals::install(std::function<void()> onSignal)
{
    auto* application = QCoreApplication::instance();
    if (!application)
        return false;
    callback() = std::move(onSignal);
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    // The notifier goes with the application object; a new application object gets a new one.
    static QPointer<QSocketNotifier> notifier;
    if (!notifier) {
        notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, application);
        QObject::connect(notifier.data(), &QSocketNotifier::activated, notifier.data(), [] {
            char bytes[16];
            while (::read(g_pipe[0], bytes, sizeof bytes) > 0) { }
            if (callback())
                callback()();
        });
    }
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // The handler goes after its first call: a second signal takes the default action.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    return true;
}
