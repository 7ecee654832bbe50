#include "platform/web/OfficeDocumentConverter.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"

#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a killed office suite may take to be reaped before the converter goes on.
constexpr int killWaitMilliseconds = 5000;
constexpr unsigned privateMode = 0700;

std::string& programOverride()
{
    static std::string program;
    return program;
}

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

bool OfficeDocumentConverter::canConvert(const std::string& extension)
{
    static const char* const extensions[] = { "doc", "docx", "xls", "xlsx", "ppt", "pptx" };
    const std::string wanted = lowercase(extension);
    return std::any_of(std::begin(extensions), std::end(extensions), [&](const char* known) { return wanted == known; });
}

std::string OfficeDocumentConverter::program()
{
    return programOverride().empty() ? std::string("soffice") : programOverride();
}

void OfficeDocumentConverter::setProgram(const std::string& program) { programOverride() = program; }

std::string OfficeDocumentConverter::sharedProfileDirectory()
{
    return FileSystem::join(FileSystem::join(Paths::libraryDirectory(), "Caches"), "OfficeProfile");
}

OfficeDocumentConverter::OfficeDocumentConverter()
    : m_alive(std::make_shared<bool>(true))
{
}

OfficeDocumentConverter::~OfficeDocumentConverter()
{
    // The process goes before its folder (members are destroyed in reverse order).
    cancel();
}

std::string OfficeDocumentConverter::privateFolder() const
{
    return m_folder ? m_folder->path().toStdString() : std::string();
}

bool OfficeDocumentConverter::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

QString OfficeDocumentConverter::profileFor()
{
    const std::string shared = sharedProfileDirectory();
    if (FileSystem::createDirectory(shared, privateMode)) {
        auto lock = std::make_unique<QLockFile>(QString::fromStdString(shared + ".lock"));
        // Held for a whole conversion, which can be long: only a dead holder frees it.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_profileLock = std::move(lock);
            return QString::fromStdString(shared);
        }
    }
    return m_folder->filePath(QStringLiteral("profile"));
}

void OfficeDocumentConverter::convert(const std::string& documentPath, Completion completion)
{
    m_completion = std::move(completion);
    if (!FileSystem::exists(documentPath))
        return finish({ {}, "The document could not be found." });

    const std::string temporary = Paths::temporaryDirectory();
    FileSystem::createDirectory(temporary, privateMode);
    m_folder = std::make_unique<QTemporaryDir>(QString::fromStdString(FileSystem::join(temporary, "document-XXXXXX")));
    const QString output = m_folder->filePath(QStringLiteral("output"));
    const QString scratch = m_folder->filePath(QStringLiteral("scratch"));
    if (!m_folder->isValid() || ::chmod(m_folder->path().toLocal8Bit().constData(), privateMode) != 0
        || !FileSystem::createDirectory(output.toStdString(), privateMode)
        || !FileSystem::createDirectory(scratch.toStdString(), privateMode))
        return finish({ {}, "No private folder for the conversion could be made." });

    const QString profile = profileFor();
    const QStringList arguments {
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
        QStringLiteral("--headless"),
        QStringLiteral("--invisible"),
        QStringLiteral("--nologo"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"),
        QStringLiteral("--nodefault"),
        QStringLiteral("--convert-to"),
        QStringLiteral("pdf"),
        QStringLiteral("--outdir"),
        output,
        // Absolute, so it starts with "/" and is never read as an option.
        QFileInfo(QString::fromStdString(documentPath)).absoluteFilePath(),
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The suite's scratch copies of the document stay in the private folder too.
    environment.insert(QStringLiteral("TMPDIR"), scratch);

    m_process = std::make_unique<QProcess>();
    m_process->setProgram(QString::fromStdString(program()));
    m_process->setArguments(arguments);
    m_process->setProcessEnvironment(environment);
    m_process->setStandardInputFile(QProcess::nullDevice());
    // Its messages name the document: they are not kept.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    // A process group of its own, so a kill reaches the helper processes it starts.
    m_process->setChildProcessModifier([] { ::setpgid(0, 0); });
    QObject::connect(m_process.get(), &QProcess::finished, m_process.get(),
        [this](int exitCode, QProcess::ExitStatus status) { processFinished(exitCode, status == QProcess::NormalExit); });
    QObject::connect(m_process.get(), &QProcess::errorOccurred, m_process.get(), [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish({ {}, "The document converter could not be started." });
    });
    m_timeout = Timer::singleShot(timeoutSeconds, [this] {
        m_timedOut = true;
        killProcessGroup();
    });
    m_process->start();
}

void OfficeDocumentConverter::processFinished(int exitCode, bool normalExit)
{
    if (m_timedOut)
        return finish({ {}, "The document took too long to convert." });
    const std::string output = m_folder->filePath(QStringLiteral("output")).toStdString();
    for (const std::string& name : FileSystem::listDirectory(output)) {
        if (normalExit && exitCode == 0 && lowercase(FileSystem::pathExtension(name)) == "pdf")
            return finish({ FileSystem::join(output, name), {} });
    }
    finish({ {}, "The document could not be converted." });
}

void OfficeDocumentConverter::finish(Result result)
{
    if (m_timeout)
        m_timeout->invalidate();
    m_profileLock.reset();
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    if (!completion)
        return;
    std::weak_ptr<bool> alive = m_alive;
    dispatchAsyncMain([alive, completion = std::move(completion), result = std::move(result)] {
        if (alive.lock())
            completion(result);
    });
}

void OfficeDocumentConverter::killProcessGroup()
{
    if (!isRunning())
        return;
    const qint64 pid = m_process->processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    // Before the child has made its group, the group kill finds nothing: the child itself.
    m_process->kill();
}

void OfficeDocumentConverter::cancel()
{
    // Completions already posted find their flag gone.
    m_alive = std::make_shared<bool>(true);
    m_completion = nullptr;
    if (m_timeout)
        m_timeout->invalidate();
    if (isRunning()) {
        killProcessGroup();
        m_process->waitForFinished(killWaitMilliseconds);
    }
    m_profileLock.reset();
}
