#include "platform/media/AssetExportSession.h"

#include "platform/core/RunLoop.h"

#include <QFile>
#include <QUrl>

#include <algorithm>
#include <array>
#include <unistd.h>

namespace {

constexpr std::array passThroughFileTypes {
    AssetExportSession::fileTypeQuickTimeMovie,
    AssetExportSession::fileTypeMPEG4,
    AssetExportSession::fileTypeAppleM4V,
    AssetExportSession::fileType3GPP,
};

}

std::shared_ptr<AssetExportSession> AssetExportSession::create(const std::string& sourceURL, const std::string& presetName)
{
    return std::make_shared<AssetExportSession>(localPathForURL(sourceURL), presetName);
}

AssetExportSession::AssetExportSession(std::string sourcePath, std::string presetName)
    : m_sourcePath(std::move(sourcePath))
    , m_presetName(std::move(presetName))
{
}

std::string AssetExportSession::localPathForURL(const std::string& url)
{
    if (!url.empty() && url.front() == '/')
        return url;
    QUrl parsed(QString::fromStdString(url));
    return parsed.isValid() && parsed.isLocalFile() ? parsed.toLocalFile().toStdString() : std::string();
}

AssetExportSession::Error AssetExportSession::error() const
{
    std::lock_guard lock(m_errorMutex);
    return m_error;
}

void AssetExportSession::exportAsynchronously(std::function<void()> completion)
{
    Status expected = Status::Unknown;
    if (!m_status.compare_exchange_strong(expected, Status::Exporting))
        return; // one export per session
    m_completion = std::move(completion);
    dispatchBackground([self = shared_from_this()] { self->run(); });
}

void AssetExportSession::finish(Status status, Error error)
{
    {
        std::lock_guard lock(m_errorMutex);
        m_error = std::move(error);
    }
    if (status == Status::Completed)
        m_progress = 1.0f;
    m_status = status;
    if (auto completion = std::move(m_completion))
        completion();
}

void AssetExportSession::run()
{
    if (m_presetName != presetPassthrough)
        return finish(Status::Failed, { "The export preset is not available.", "Export with the pass-through preset." });
    if (std::find(passThroughFileTypes.begin(), passThroughFileTypes.end(), m_outputFileType) == passThroughFileTypes.end())
        return finish(Status::Failed, { "The output file type is not supported.", "Choose a movie file type." });
    std::string outputPath = localPathForURL(m_outputURL);
    if (outputPath.empty())
        return finish(Status::Failed, { "The output URL is not a file URL.", "Export to a local file." });

    QFile source(QString::fromStdString(m_sourcePath));
    if (m_sourcePath.empty() || !source.open(QIODevice::ReadOnly))
        return finish(Status::Failed, { "The source media could not be read.", "Check that the item is still in the library." });
    QFile output(QString::fromStdString(outputPath));
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return finish(Status::Failed, { "The output file could not be created.", "Remove any file at the output and try again." });
    // Exported media land in the vault: readable by their owner only.
    output.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    auto abandon = [&](Status status, Error error) {
        output.close();
        output.remove();
        finish(status, std::move(error));
    };

    const qint64 total = source.size();
    qint64 copied = 0;
    QByteArray chunk;
    while (true) {
        if (m_cancelRequested)
            return abandon(Status::Cancelled, { "The export was cancelled.", "" });
        chunk = source.read(qint64(chunkSize));
        if (chunk.isEmpty()) {
            if (source.error() != QFileDevice::NoError)
                return abandon(Status::Failed, { "The source media could not be read.", "Check that the item is still in the library." });
            break;
        }
        if (output.write(chunk) != chunk.size())
            return abandon(Status::Failed, { "The exported media could not be written.", "Free some space and try again." });
        copied += chunk.size();
        if (total > 0)
            m_progress = float(std::min<qint64>(copied, total)) / float(total);
    }
    if (!output.flush() || ::fsync(output.handle()) != 0)
        return abandon(Status::Failed, { "The exported media could not be written.", "Free some space and try again." });
    output.close();
    finish(Status::Completed);
}
