#include "platform/web/DocumentHelper.h"

#include "platform/core/BackgroundRemoval.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/web/DocumentHelperMessage.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* helperName = "quelvarin-documents";
// How long a killed helper may take to be reaped before the vault goes on.
constexpr int killWaitMilliseconds = 5000;
constexpr unsigned privateMode = 0700;

std::string& programOverride()
{
    static std::string program;
    return program;
}

} // namespace

DocumentHelper& DocumentHelper::shared()
{
    // Never destroyed (a static destructor would run after the Qt application is gone): the
    // end of the program's workers stops the helper on the main thread, and joins the removal
    // of its scratch folder; its parent-death signal covers an end that never gets there.
    static DocumentHelper* helper = [] {
        auto* made = new DocumentHelper;
        RunLoop::addWorker([made] { dispatchSyncMain([made] { made->stop(); }); });
        return made;
    }();
    return *helper;
}

DocumentHelper::~DocumentHelper() { stop(); }

std::string DocumentHelper::program()
{
    if (!programOverride().empty())
        return programOverride();
    if (QCoreApplication::instance()) {
        const std::string beside = FileSystem::join(QCoreApplication::applicationDirPath().toStdString(), helperName);
        if (::access(beside.c_str(), X_OK) == 0)
            return beside;
    }
#ifdef QV_DOCUMENT_HELPER
    return QV_DOCUMENT_HELPER;
#else
    return helperName;
#endif
}

void DocumentHelper::setProgram(const std::string& program)
{
    programOverride() = program;
    // A helper of the old program must not answer for the new one.
    shared().endProcess();
}

std::string DocumentHelper::sharedProfileDirectory()
{
    return FileSystem::join(FileSystem::join(Paths::libraryDirectory(), "Caches"), "OfficeProfile");
}

std::string DocumentHelper::sharedProfileSuiteLock()
{
    return FileSystem::join(sharedProfileDirectory(), ".lock");
}

void DocumentHelper::removeSharedProfileSuiteLock()
{
    if (FileSystem::exists(sharedProfileSuiteLock()))
        FileSystem::removeItem(sharedProfileSuiteLock());
}

uint64_t DocumentHelper::request(QStringList fields, double deadlineSeconds, Completion completion)
{
    const uint64_t id = m_nextId++;
    m_queue.push_back({ id, std::move(fields), deadlineSeconds, std::move(completion) });
    // Sent on a later turn, so a completion never runs inside request().
    dispatchAsyncMain([this] { sendNext(); });
    return id;
}

void DocumentHelper::cancel(uint64_t id)
{
    std::erase_if(m_queue, [id](const Pending& pending) { return pending.id == id; });
    m_undelivered.erase(id);
    if (m_current && m_current->id == id) {
        m_current.reset();
        endProcess();
        dispatchAsyncMain([this] { sendNext(); });
    }
}

void DocumentHelper::stop()
{
    m_queue.clear();
    m_current.reset();
    m_undelivered.clear();
    endProcess();
}

long long DocumentHelper::processId() const
{
    return m_process && m_process->state() != QProcess::NotRunning ? m_process->processId() : 0;
}

std::string DocumentHelper::scratchFolder() const { return m_scratch ? m_scratch->path().toStdString() : std::string(); }

void DocumentHelper::sendNext()
{
    if (m_current || m_queue.empty())
        return;
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    // A helper whose scratch folder was removed under it (the app's tmp/ emptied, a new home)
    // is not reused.
    if (processId() && !FileSystem::exists(scratchFolder()))
        endProcess();
    if (!processId() && !startProcess()) {
        Reply reply;
        reply.failure = "The document helper could not be started.";
        return finishCurrent(std::move(reply));
    }
    m_deadline = Timer::singleShot(m_current->deadlineSeconds, [this] {
        Reply reply;
        reply.failure = "The document took too long to prepare.";
        // The helper may be stuck inside the document: it goes, the next request gets a new one.
        endProcess();
        finishCurrent(std::move(reply));
    });
    m_process->write(DocumentHelperMessage::encode(m_current->fields));
}

QString DocumentHelper::profileUrl()
{
    const std::string shared = sharedProfileDirectory();
    if (FileSystem::createDirectory(shared, privateMode)) {
        auto lock = std::make_unique<QLockFile>(QString::fromStdString(shared + ".lock"));
        // Held for the helper's whole life: only a dead holder frees it.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            // It names the user and the host: for this user's eyes only.
            ::chmod((shared + ".lock").c_str(), 0600);
            m_profileLock = std::move(lock);
            return QUrl::fromLocalFile(QString::fromStdString(shared)).toString(QUrl::FullyEncoded);
        }
    }
    return QUrl::fromLocalFile(m_scratch->filePath(QStringLiteral("profile"))).toString(QUrl::FullyEncoded);
}

bool DocumentHelper::startProcess()
{
    endProcess();
    const std::string temporary = Paths::temporaryDirectory();
    FileSystem::createDirectory(temporary, privateMode);
    m_scratch = std::make_unique<QTemporaryDir>(QString::fromStdString(FileSystem::join(temporary, "documents-XXXXXX")));
    if (!m_scratch->isValid() || ::chmod(m_scratch->path().toLocal8Bit().constData(), privateMode) != 0)
        return false;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The office suite's scratch copies of documents stay in the private folder.
    environment.insert(QStringLiteral("TMPDIR"), m_scratch->path());
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(QString::fromStdString(program()));
    m_process->setArguments({ profileUrl() });
    m_process->setProcessEnvironment(environment);
    // The suite's messages name documents: they are not kept.
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->setChildProcessModifier([] {
        // A group of its own, so a kill reaches whatever the suite starts; gone with the vault;
        // and a memory limit that a document cannot raise.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const rlimit limit { rlim_t(memoryLimitBytes), rlim_t(memoryLimitBytes) };
        ::setrlimit(RLIMIT_AS, &limit);
    });
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(), [this] { readReplies(); });
    QObject::connect(m_process.get(), &QProcess::finished, m_process.get(), [this] { processEnded(); });
    QObject::connect(m_process.get(), &QProcess::errorOccurred, m_process.get(), [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            processEnded();
    });
    m_buffer.clear();
    m_process->start();
    return true;
}

void DocumentHelper::readReplies()
{
    m_buffer.append(m_process->readAllStandardOutput());
    QStringList fields;
    for (;;) {
        const auto taken = DocumentHelperMessage::take(m_buffer, fields);
        if (taken == DocumentHelperMessage::Take::Incomplete)
            return;
        if (taken == DocumentHelperMessage::Take::Damaged)
            return processEnded();
        if (!m_current)
            continue;
        Reply reply;
        reply.outcome = fields.front() == QLatin1String("ok") ? Reply::Outcome::Done : Reply::Outcome::Refused;
        reply.fields = fields.mid(1);
        finishCurrent(std::move(reply));
    }
}

void DocumentHelper::processEnded()
{
    // Whatever it was working on killed it (a crash, its memory limit) or it could not start.
    endProcess();
    if (m_current) {
        Reply reply;
        reply.failure = "The document could not be prepared.";
        finishCurrent(std::move(reply));
    }
}

void DocumentHelper::endProcess()
{
    if (m_deadline)
        m_deadline->invalidate();
    if (m_process) {
        // Its reports from here on are about a helper that is gone.
        m_process->disconnect();
        if (m_process->state() != QProcess::NotRunning) {
            const qint64 pid = m_process->processId();
            if (pid > 0)
                ::kill(-pid_t(pid), SIGKILL);
            // Before the child has made its group, the group kill finds nothing: the child itself.
            m_process->kill();
            m_process->waitForFinished(killWaitMilliseconds);
        }
        // Deleted later: this may run inside one of the process's own signals.
        m_process.release()->deleteLater();
    }
    if (m_profileLock)
        removeSharedProfileSuiteLock();
    m_profileLock.reset();
    if (m_scratch) {
        // The suite's private view of its installation makes this thousands of entries: removed
        // here, they would keep the window from answering after a Back. The name is unique, so a
        // helper started meanwhile gets a folder of its own.
        m_scratch->setAutoRemove(false);
        BackgroundRemoval::removeItem(m_scratch->path().toStdString());
        m_scratch.reset();
    }
    m_buffer.clear();
}

void DocumentHelper::finishCurrent(Reply reply)
{
    if (m_deadline)
        m_deadline->invalidate();
    if (!m_current)
        return;
    Completion completion = std::move(m_current->completion);
    const uint64_t id = m_current->id;
    m_current.reset();
    m_undelivered.insert(id);
    dispatchAsyncMain([this, id, completion = std::move(completion), reply = std::move(reply)] {
        // Cancelled after the reply came: not delivered.
        if (m_undelivered.erase(id) && completion)
            completion(reply);
    });
    dispatchAsyncMain([this] { sendNext(); });
}
