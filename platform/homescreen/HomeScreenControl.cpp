/*
 * Reads newline-terminated commands from the input descriptor whenever a QSocketNotifier reports
 * it readable. Each command is answered through handleCommand, and one line is written back per
 * command. Input without its newline yet stays in m_pending, so a command may span several reads
 * and one read may carry several commands. handleCommand splits at the first space and dispatches
 * to HomeScreen; it can also be called directly.
 */
#include "platform/homescreen/HomeScreenControl.h"

#include "platform/homescreen/HomeScreen.h"

#include <QCoreApplication>
#include <unistd.h>

namespace {

// Only '\n' becomes backslash-n; every other character, a carriage return included, passes
// through.
std::string escapeLineBreaks(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

std::string joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string out;
    for (auto& part : parts)
        out += (out.empty() ? "" : separator) + part;
    return out;
}

}

HomeScreenControl::HomeScreenControl(HomeScreen& screen, int inputDescriptor, int outputDescriptor)
    : m_screen(screen)
    , m_input(inputDescriptor)
    , m_output(outputDescriptor)
{
    // No notifier is made, so readInput never runs and m_notifier stays null.
    if (inputDescriptor < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(inputDescriptor, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readInput(); });
}

void HomeScreenControl::readInput()
{
    char buffer[4096];
    auto count = ::read(m_input, buffer, sizeof buffer);
    // 0 means end of input and a negative count means a read error; both stop reading and quit the
    // application's event loop.
    if (count <= 0) {
        m_notifier->setEnabled(false);
        QCoreApplication::quit();
        return;
    }
    m_pending.append(buffer, size_t(count));
    for (auto end = m_pending.find('\n'); end != std::string::npos; end = m_pending.find('\n')) {
        auto line = m_pending.substr(0, end);
        // The newline is erased along with the line, so the next search starts at the following
        // command.
        m_pending.erase(0, end + 1);
        writeLine(handleCommand(line));
    }
}

void HomeScreenControl::writeLine(const std::string& line)
{
    std::string out = line + "\n";
    for (size_t written = 0; written < out.size();) {
        auto count = ::write(m_output, out.data() + written, out.size() - written);
        // Gives up on the first failed write and leaves the rest of the line unsent.
        if (count <= 0)
            return;
        written += size_t(count);
    }
}

std::string HomeScreenControl::handleCommand(const std::string& line)
{
    auto space = line.find(' ');
    auto command = line.substr(0, space);
    // "launch com.a" gives command "launch" and argument "com.a"; without a space the argument is
    // empty.
    auto argument = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (command == "launch" || command == "switcher") {
        auto source = command == "launch" ? HomeScreen::LaunchSource::IconTap : HomeScreen::LaunchSource::Switcher;
        return m_screen.launchApplication(argument, source) ? "ok" : "unknown";
    }
    if (command == "uninstall")
        return m_screen.uninstallApplication(argument) ? "ok" : "unknown";
    if (command == "visible")
        return joined(m_screen.visibleIconIdentifiers(), " ");
    if (command == "front")
        return m_screen.frontApplicationIdentifier();
    if (command == "relayouts")
        return std::to_string(m_screen.relayoutCount());
    if (command == "lastalert") {
        if (m_screen.alerts().empty())
            return {};
        // Only the most recent alert is reported; earlier ones stay in the list.
        auto& alert = m_screen.alerts().back();
        return escapeLineBreaks(alert.title) + "\t" + escapeLineBreaks(alert.message) + "\t" + joined(alert.buttons, ",");
    }
    return "error";
}
