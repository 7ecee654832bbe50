/*
 * Copies a media file unchanged to a local output file on a background thread, in chunks of
 * chunkSize, for the pass-through export session. create() turns the source URL into a path, and
 * exportAsynchronously() moves the status from Unknown to Exporting and hands run() to a
 * background thread. run() checks the preset, the output type, the output URL, the source and the
 * output path in that order, then writes through an AtomicFileWriter. Every exit goes through
 * finish(), which stores the error, then the progress, then the status, and only then calls the
 * completion handler. Between chunks, run() reads the cancel flag and updates the progress.
 */
#include "platform/media/AssetExportSession.h"

#include "platform/core/AtomicFileWriter.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/media/MusicLibrary.h"

#include <QFile>
#include <QUrl>

#include <algorithm>
#include <array>

namespace {

// The output types run() accepts. These are the same eleven types that
// passThroughFileTypeForExtension can return; the comparison is by string content, since std::find
// compares the std::string output type with each pointer.
constexpr std::array passThroughFileTypes {
    AssetExportSession::fileTypeQuickTimeMovie,
    AssetExportSession::fileTypeMPEG4,
    AssetExportSession::fileTypeAppleM4V,
    AssetExportSession::fileType3GPP,
    AssetExportSession::fileTypeAppleM4A,
    AssetExportSession::fileTypeWAVE,
    AssetExportSession::fileTypeAIFF,
    AssetExportSession::fileTypeAVI,
    AssetExportSession::fileTypeMPEG,
    AssetExportSession::fileTypeMatroska,
    AssetExportSession::fileTypeWebM,
};

// Writes the low `size` bytes of `value`, most significant first; for example, 20 with size 4
// appends 00 00 00 14.
void appendBigEndian(QByteArray& bytes, uint64_t value, int size)
{
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xff));
}

// The atoms before the song's bytes in a QuickTime movie of an MP3: "ftyp" (20 bytes),
// "wide" (8 bytes) and the header of the "mdat" atom that holds `payloadSize` bytes, with
// the 64-bit size form when the 32-bit one cannot hold it.
AssetExportSession::Error outputTaken()
{
    return { "The output file could not be created.", "Remove any file at the output and try again." };
}

AssetExportSession::Error notWritten()
{
    return { "The exported media could not be written.", "Free some space and try again." };
}

// For a payload of 1000 bytes the header is 36 bytes and the mdat size field holds 1008. Once
// payload + 8 passes 0xffffffff, the size field holds 1 and an 8-byte size of payload + 16 follows
// "mdat", which makes the header 44 bytes.
QByteArray movieHeaderForPayload(uint64_t payloadSize)
{
    QByteArray header;
    appendBigEndian(header, 20, 4);
    header.append("ftypqt  ", 8);
    appendBigEndian(header, 0, 4);
    header.append("qt  ", 4);
    appendBigEndian(header, 8, 4);
    header.append("wide", 4);
    if (payloadSize + 8 <= 0xffffffffull) {
        appendBigEndian(header, payloadSize + 8, 4);
        header.append("mdat", 4);
    } else {
        appendBigEndian(header, 1, 4);
        header.append("mdat", 4);
        appendBigEndian(header, payloadSize + 16, 8);
    }
    return header;
}

}

// A music-library asset URL resolves through MusicLibrary and anything else through
// localPathForURL. A URL that names no file gives an empty path, which hasSource() reports and
// run() fails on.
std::shared_ptr<AssetExportSession> AssetExportSession::create(const std::string& sourceURL, const std::string& presetName)
{
    std::string path = sourceURL.starts_with(std::string(MusicLibrary::assetURLScheme) + ":")
        ? MusicLibrary::pathForAssetURL(sourceURL)
        : localPathForURL(sourceURL);
    return std::make_shared<AssetExportSession>(path, presetName);
}

AssetExportSession::AssetExportSession(std::string sourcePath, std::string presetName)
    : m_sourcePath(std::move(sourcePath))
    , m_presetName(std::move(presetName))
{
}

// Matching is exact and case-sensitive, so "MOV" gives nullopt; callers pass the extension in
// lower case.
std::optional<std::string> AssetExportSession::passThroughFileTypeForExtension(const std::string& extension)
{
    if (extension == "3gp" || extension == "3gpp" || extension == "sdv")
        return fileType3GPP;
    if (extension == "m4v")
        return fileTypeAppleM4V;
    if (extension == "mov")
        return fileTypeQuickTimeMovie;
    if (extension == "mp4")
        return fileTypeMPEG4;
    if (extension == "m4a")
        return fileTypeAppleM4A;
    if (extension == "wav")
        return fileTypeWAVE;
    if (extension == "aif")
        return fileTypeAIFF;
    if (extension == "avi")
        return fileTypeAVI;
    if (extension == "mpg" || extension == "mpeg")
        return fileTypeMPEG;
    if (extension == "mkv")
        return fileTypeMatroska;
    if (extension == "webm")
        return fileTypeWebM;
    return std::nullopt;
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
    // Only the first call wins the Unknown to Exporting exchange. A later call returns without
    // storing its completion, and that completion never runs.
    if (!m_status.compare_exchange_strong(expected, Status::Exporting))
        return; // one export per session
    m_completion = std::move(completion);
    // The captured shared pointer keeps the session alive until run() has returned.
    dispatchBackground([self = shared_from_this()] { self->run(); });
}

void AssetExportSession::finish(Status status, Error error)
{
    {
        // The error is stored before the status, so a reader who sees a final status and then
        // calls error() gets that status's error.
        std::lock_guard lock(m_errorMutex);
        m_error = std::move(error);
    }
    if (status == Status::Completed)
        m_progress = 1.0f;
    m_status = status;
    // Moving the handler out clears m_completion, so it runs at most once and the session does not
    // keep it afterwards.
    if (auto completion = std::move(m_completion))
        completion();
}

void AssetExportSession::run()
{
    if (m_presetName != presetPassthrough)
        return finish(Status::Failed, { "The export preset is not available.", "Export with the pass-through preset." });
    // Only the output type is checked here; the source's container is never compared with it.
    if (std::find(passThroughFileTypes.begin(), passThroughFileTypes.end(), m_outputFileType) == passThroughFileTypes.end())
        return finish(Status::Failed, { "The output file type is not supported.", "Choose a movie file type." });
    std::string outputPath = localPathForURL(m_outputURL);
    if (outputPath.empty())
        return finish(Status::Failed, { "The output URL is not a file URL.", "Export to a local file." });

    QFile source(QString::fromStdString(m_sourcePath));
    if (m_sourcePath.empty() || !source.open(QIODevice::ReadOnly))
        return finish(Status::Failed, { "The source media could not be read.", "Check that the item is still in the library." });
    // The output appears under its name only when whole: while the export runs, and after a
    // crash in the middle of it, the bytes are in a temporary file beside it.
    if (FileSystem::exists(outputPath))
        return finish(Status::Failed, outputTaken());
    AtomicFileWriter output(outputPath);
    if (!output.isOpen())
        return finish(Status::Failed, outputTaken());

    // Failure after the writer has opened must discard its temporary file; later exits all use
    // this lambda, except for commit results.
    auto abandon = [&](Status status, Error error) {
        output.discard();
        finish(status, std::move(error));
    };

    const qint64 total = source.size();
    QString extension = QString::fromStdString(FileSystem::pathExtension(m_sourcePath)).toLower();
    // The extension is lower-cased first, so "Song.MP3" also gets the movie header.
    if (m_outputFileType == fileTypeQuickTimeMovie && extension == "mp3") {
        QByteArray header = movieHeaderForPayload(uint64_t(std::max<qint64>(0, total)));
        if (!output.write(header.constData(), size_t(header.size())))
            return abandon(Status::Failed, notWritten());
    }
    qint64 copied = 0;
    QByteArray chunk;
    // The cancel flag is read before each chunk. A request that comes after the last chunk has
    // been read still ends in Completed.
    while (true) {
        if (m_cancelRequested)
            return abandon(Status::Cancelled, { "The export was cancelled.", "" });
        chunk = source.read(qint64(chunkSize));
        // An empty read means either the end of the file or a read error; the device's error state
        // tells the two apart.
        if (chunk.isEmpty()) {
            if (source.error() != QFileDevice::NoError)
                return abandon(Status::Failed, { "The source media could not be read.", "Check that the item is still in the library." });
            break;
        }
        if (!output.write(chunk.constData(), size_t(chunk.size())))
            return abandon(Status::Failed, notWritten());
        copied += chunk.size();
        // With total 0 the progress stays 0 until finish() sets 1. For a 3.5 MiB source, the
        // progress is about 0.286, 0.571, 0.857, then 1.0.
        if (total > 0)
            m_progress = float(std::min<qint64>(copied, total)) / float(total);
    }
    // NoReplace also catches a file that appeared at the output during the copy, after the check
    // made before writing.
    switch (output.commit(AtomicFileWriter::Placement::NoReplace)) {
    case AtomicFileWriter::Result::Written:
        break;
    case AtomicFileWriter::Result::NameTaken:
        return finish(Status::Failed, outputTaken());
    case AtomicFileWriter::Result::Failed:
        return finish(Status::Failed, notWritten());
    }
    finish(Status::Completed);
}
