/*
 * Drives the home screen through a QProcess. start() sets the cache and runtime variables,
 * launches it with --control and waits for a first line of "ready"; after that, command() writes
 * one line to its input and readLine() takes one line from its output. Standard error goes
 * straight to the test's own, and pause and resume send stop and continue signals to its process
 * id.
 */
#include "tests/support/HomeScreenProcess.h"

#include <csignal>

namespace {
// Start-up includes loading the helper under the sanitizers; generous, since a wait ends as
// soon as the line arrives.
constexpr int answerTimeoutMilliseconds = 20'000;
}

HomeScreenProcess::HomeScreenProcess(Options options)
    : m_options(std::move(options))
{
}

HomeScreenProcess::~HomeScreenProcess()
{
    // A home screen left paused is resumed first, then killed and reaped within the answer
    // timeout.
    if (m_process.state() != QProcess::NotRunning) {
        resume();
        m_process.kill();
        m_process.waitForFinished(answerTimeoutMilliseconds);
    }
}

bool HomeScreenProcess::start()
{
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUELVARIN_CACHES", QString::fromStdString(m_options.sharedCaches));
    environment.insert("QUELVARIN_RUNTIME", QString::fromStdString(m_options.runtime));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QString::fromStdString(m_options.program),
        { "--applications", QString::fromStdString(m_options.applications), "--tweaks", QString::fromStdString(m_options.tweaks),
            "--system-version", QString::fromStdString(m_options.systemVersion), "--control" });
    if (!m_process.waitForStarted(answerTimeoutMilliseconds))
        return false;
    return readLine() == "ready";
}

std::string HomeScreenProcess::command(const std::string& line)
{
    m_process.write(QByteArray::fromStdString(line + "\n"));
    m_process.waitForBytesWritten(answerTimeoutMilliseconds);
    return readLine();
}

std::string HomeScreenProcess::readLine()
{
    // Each wait may last the full timeout, so a line that arrives in pieces can take longer than
    // one timeout in all; any wait that ends with nothing gives "<no answer>".
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(answerTimeoutMilliseconds))
            return "<no answer>";
    }
    auto line = m_process.readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    return line.toStdString();
}

void HomeScreenProcess::pause()
{
    if (m_process.processId() > 0)
        ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void HomeScreenProcess::resume()
{
    if (m_process.processId() > 0)
        ::kill(pid_t(m_process.processId()), SIGCONT);
}

int HomeScreenProcess::finish()
{
    // Closing its input gives the home screen end of file; a crash counts as -1, the same as a
    // timeout.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(answerTimeoutMilliseconds))
        return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}
