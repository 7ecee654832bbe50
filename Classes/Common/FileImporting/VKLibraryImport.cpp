/*
 * Copies an iPod-library song or video into a file. Non-mp3 items take a pass-through export
 * straight to the destination. An mp3 is first exported as a QuickTime movie into a private
 * temporary folder; its mdat payload is then copied out to the destination through an atomic
 * write, and the folder is removed. Status, progress and error read a live export session under
 * m_mutex; releaseExport snapshots its final state before dropping it, and a stored movie error
 * overrides both.
 */
#include "Classes/Common/FileImporting/VKLibraryImport.h"

#include "platform/core/AtomicFileWriter.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/StringFormat.h"
#include "platform/media/AssetExportSession.h"

#include <QFile>
#include <QUrl>

#include <algorithm>
#include <array>

namespace {

// Extensions are compared exactly as listed, in lower case.
constexpr std::array libraryExtensions { "mp3", "aif", "m4a", "wav", "m4v", "mov", "mp4" };

[[noreturn]] void raise(const char* name, const std::string& reason)
{
    // Every failure in this file leaves as a VKLibraryImportException carrying a name and a
    // reason.
    throw VKLibraryImportException(name, reason);
}

std::string outputFileTypeForExtension(const std::string& extension)
{
    // Only extensions the export session can pass through unchanged get an output type; any other
    // throws.
    if (auto type = AssetExportSession::passThroughFileTypeForExtension(extension))
        return *type;
    raise(VKLibraryImport::InvalidArgumentException, "unrecognized file extension");
}

std::string fileURLForPath(const std::string& path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString();
}

uint64_t bigEndian(const unsigned char* bytes, int size)
{
    // Reads most significant byte first: bytes 00 00 00 20 give 32.
    uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Reads exactly `size` bytes; anything less is a damaged or truncated movie.
void readFully(QFile& file, char* into, qint64 size)
{
    if (file.read(into, size) != size)
        raise(VKLibraryImport::VKUnknownError, "Couldn't read source file");
}

// A private folder for the intermediate movie, outside the vault, named as a write in
// progress so that one left by a crash is removed at the next start.
std::string makeIntermediateFolder()
{
    // An empty path from the writer means no folder could be made.
    std::string folder = AtomicFileWriter::makeTemporaryFolder(Paths::temporaryDirectory());
    if (folder.empty())
        raise(VKLibraryImport::VKUnknownError, "Couldn't create a temporary folder");
    return folder;
}

}

bool VKLibraryImport::validIpodLibraryURL(const std::string& url)
{
    // The extension is taken from the URL's path, ignoring any query.
    QUrl parsed(QString::fromStdString(url));
    const std::string extension = FileSystem::pathExtension(parsed.path().toStdString());
    if (url.empty() || parsed.scheme().isEmpty())
        return false;
    if (parsed.scheme() != "ipod-library")
        return false;
    // The scheme must be "ipod-library" and the extension must be in the list.
    return std::find(libraryExtensions.begin(), libraryExtensions.end(), extension) != libraryExtensions.end();
}

std::string VKLibraryImport::extensionForAssetURL(const std::string& assetURL)
{
    // Thrown rather than returned, so callers get one path for every bad URL.
    if (assetURL.empty())
        raise(InvalidArgumentException, "nil assetURL");
    if (!validIpodLibraryURL(assetURL))
        raise(InvalidArgumentException, formatString("Invalid iPod Library URL: %@", assetURL));
    // Safe to read directly, as the checks above passed.
    return FileSystem::pathExtension(QUrl(QString::fromStdString(assetURL)).path().toStdString());
}

void VKLibraryImport::importAsset(const std::string& assetURL, const std::string& destinationURL, Completion completionBlock)
{
    // All checks run before any session starts, so a bad call throws without touching disk.
    if (assetURL.empty() || destinationURL.empty())
        raise(InvalidArgumentException, "nil url");
    if (!validIpodLibraryURL(assetURL))
        raise(InvalidArgumentException, formatString("Invalid iPod Library URL: %@", assetURL));
    const std::string destination = AssetExportSession::localPathForURL(destinationURL);
    // An empty local path or an existing file refuses the import, so nothing is ever overwritten.
    if (destination.empty() || FileSystem::exists(destination))
        raise(VKFileExistsError, formatString("File already exists at url: %@", destinationURL));

    auto session = AssetExportSession::create(assetURL, AssetExportSession::presetPassthrough);
    if (!session)
        raise(VKUnknownError, "Couldn't create AVAssetExportSession");
    // The library no longer has the item (or never had it).
    if (!session->hasSource())
        raise(VKUnknownError, formatString("Couldn't create AVURLAsset with url: %@", assetURL));
    {
        // Stored under the lock because status, progress and error read it from other threads
        // while the export runs.
        std::lock_guard lock(m_mutex);
        m_export = session;
    }

    const std::string extension = extensionForAssetURL(assetURL);
    if (extension == "mp3") {
        // An mp3 takes the movie route and returns here; the completion is handed over with it.
        doMp3ImportToFile(destinationURL, std::move(completionBlock));
        return;
    }
    session->setOutputURL(destinationURL);
    session->setOutputFileType(outputFileTypeForExtension(extension));
    auto self = shared_from_this();
    session->exportAsynchronously([self, completionBlock = std::move(completionBlock)] {
        // Snapshotting before the completion runs means the completion already sees the final
        // status through status().
        self->releaseExport();
        if (completionBlock)
            completionBlock(*self);
    });
}

void VKLibraryImport::doMp3ImportToFile(const std::string& destinationURL, Completion completionBlock)
{
    std::shared_ptr<AssetExportSession> session;
    {
        std::lock_guard lock(m_mutex);
        session = m_export;
    }
    const std::string destination = AssetExportSession::localPathForURL(destinationURL);
    // Throws before any export starts if no folder can be made.
    const std::string folder = makeIntermediateFolder();
    // The movie is named after the destination: ".../Song.mp3" gives "<folder>/Song.mov".
    const std::string movie = FileSystem::join(folder,
        FileSystem::deletingPathExtension(FileSystem::lastPathComponent(destination)) + ".mov");
    session->setOutputURL(fileURLForPath(movie));
    session->setOutputFileType(AssetExportSession::fileTypeQuickTimeMovie);
    auto self = shared_from_this();
    session->exportAsynchronously([self, session, folder, movie, destinationURL, completionBlock = std::move(completionBlock)] {
        const auto status = session->status();
        // Extraction is tried only when the export neither failed nor was cancelled.
        if (status != AssetExportSession::Status::Failed && status != AssetExportSession::Status::Cancelled) {
            try {
                extractQuicktimeMovie(fileURLForPath(movie), destinationURL);
            } catch (const VKLibraryImportException& error) {
                // The exception's name picks the code: the unknown-error and file-exists names
                // each map to a fixed code, any other name to 0. The stored error makes status()
                // report StatusFailed.
                int code = error.name() == VKUnknownError ? -65536 : error.name() == VKFileExistsError ? -48 : 0;
                std::lock_guard lock(self->m_mutex);
                self->m_movieFileErr = Error { VKLibraryImportErrorDomain, code, error.reason() };
            }
        }
        // The temporary folder goes in every case, success or not.
        FileSystem::removeItem(folder);
        self->releaseExport();
        if (completionBlock)
            completionBlock(*self);
    });
}

void VKLibraryImport::extractQuicktimeMovie(const std::string& movieURL, const std::string& destinationURL)
{
    QFile movie(QString::fromStdString(AssetExportSession::localPathForURL(movieURL)));
    if (!movie.open(QIODevice::ReadOnly))
        raise(VKUnknownError, "Couldn't open source file");
    const qint64 fileSize = movie.size();
    qint64 offset = 0;
    // Walks the top-level atoms while a full 8-byte header still fits. For example, an atom with
    // size32 = 32 and type "ftyp" moves offset from 0 to 32.
    while (fileSize - offset >= 8) {
        unsigned char header[16];
        readFully(movie, reinterpret_cast<char*>(header), 8);
        const uint64_t size32 = bigEndian(header, 4);
        const std::string type(reinterpret_cast<const char*>(header + 4), 4);
        qint64 headerSize = 8;
        qint64 atomSize = 0;
        if (size32 == 1) {
            // The 64-bit size follows the type.
            readFully(movie, reinterpret_cast<char*>(header + 8), 8);
            headerSize = 16;
            uint64_t size64 = bigEndian(header + 8, 8);
            // A 64-bit size must cover its own 16-byte header and fit in what is left of the file.
            if (size64 < 16 || size64 > uint64_t(fileSize - offset))
                raise(VKUnknownError, "Malformed atom in source file");
            atomSize = qint64(size64);
        } else if (size32 == 0) {
            // The atom runs to the end of the file.
            atomSize = fileSize - offset;
        } else if (size32 < 8) {
            // Sizes 2 to 7 cannot even hold the 8-byte header.
            raise(VKUnknownError, "Malformed atom in source file");
        } else {
            atomSize = qint64(size32);
        }
        if (atomSize > fileSize - offset)
            raise(VKUnknownError, "Couldn't read source file");

        if (type == "mdat") {
            const std::string destinationPath = AssetExportSession::localPathForURL(destinationURL);
            if (destinationPath.empty())
                raise(VKUnknownError, "Couldn't open destination file");
            // The song takes its name only when whole; until then it is a temporary file,
            // which a failure removes and a crash leaves for the next start to remove.
            AtomicFileWriter destination(destinationPath);
            if (!destination.isOpen())
                raise(VKUnknownError, "Couldn't open destination file");
            QByteArray chunk;
            // Only the payload is copied, atomSize minus the 8- or 16-byte header, in pieces of at
            // most extractionChunkSize, so memory use stays bounded.
            for (qint64 left = atomSize - headerSize; left > 0;) {
                const qint64 piece = std::min<qint64>(left, extractionChunkSize);
                chunk.resize(piece);
                readFully(movie, chunk.data(), piece);
                if (!destination.write(chunk.constData(), size_t(piece)))
                    raise(VKUnknownError, "Couldn't write destination file");
                left -= piece;
            }
            // NoReplace keeps a file that appeared meanwhile and reports it as a file-exists
            // error.
            switch (destination.commit(AtomicFileWriter::Placement::NoReplace)) {
            case AtomicFileWriter::Result::Written:
                break;
            case AtomicFileWriter::Result::NameTaken:
                raise(VKFileExistsError, formatString("File already exists at url: %@", destinationURL));
            case AtomicFileWriter::Result::Failed:
                raise(VKUnknownError, "Couldn't write destination file");
            }
            // Only the first mdat is copied.
            return;
        }
        // An atom running to the end of the file that is not mdat leaves nothing more to read.
        if (size32 == 0)
            break;
        offset += atomSize;
        if (!movie.seek(offset))
            raise(VKUnknownError, "Couldn't read source file");
    }
    raise(VKUnknownError, "Didn't find mdat chunk");
}

void VKLibraryImport::releaseExport()
{
    std::lock_guard lock(m_mutex);
    if (!m_export)
        return;
    // Status, progress and any error are copied out before the session is dropped; a second call
    // finds m_export empty and returns.
    m_finalStatus = int(m_export->status());
    m_finalProgress = m_export->progress();
    auto error = m_export->error();
    if (!error.localizedDescription.empty())
        m_finalError = Error { "AssetExportSessionErrorDomain", m_finalStatus, error.localizedDescription };
    m_export.reset();
}

std::optional<VKLibraryImport::Error> VKLibraryImport::error() const
{
    std::lock_guard lock(m_mutex);
    // A movie extraction error takes priority over anything the session reports.
    if (m_movieFileErr)
        return m_movieFileErr;
    if (m_export) {
        auto error = m_export->error();
        if (error.localizedDescription.empty())
            return std::nullopt;
        // While the session is alive, its error is reported live, with the status as the code.
        return Error { "AssetExportSessionErrorDomain", int(m_export->status()), error.localizedDescription };
    }
    return m_finalError;
}

int VKLibraryImport::status() const
{
    std::lock_guard lock(m_mutex);
    if (m_movieFileErr)
        return StatusFailed;
    // After release, the snapshot taken by releaseExport answers.
    return m_export ? int(m_export->status()) : m_finalStatus;
}

float VKLibraryImport::progress() const
{
    std::lock_guard lock(m_mutex);
    return m_export ? m_export->progress() : m_finalProgress;
}
