#pragma once

// Writes a music-library item to a file. Most formats pass straight through the platform's
// export session; an MP3 is first exported into a QuickTime movie in a private temporary
// folder outside the vault, and its bytes are then cut out of the movie's "mdat" atom into the
// destination. The temporary folder is removed however the export ends.
//
// Refused arguments and setup failures are raised as VKLibraryImportException (the caller
// turns them into a failed import); a failed extraction is recorded and reported through
// error() and status(). The completion runs once, on the export's own thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

class AssetExportSession;

// A named error raised by the exporter, with its reason.
class VKLibraryImportException : public std::runtime_error {
public:
    VKLibraryImportException(std::string name, const std::string& reason)
        : std::runtime_error(reason)
        , m_name(std::move(name))
    {
    }
    const std::string& name() const { return m_name; }
    std::string reason() const { return what(); }

private:
    std::string m_name;
};

class VKLibraryImport : public std::enable_shared_from_this<VKLibraryImport> {
public:
    static constexpr const char* VKLibraryImportErrorDomain = "VKLibraryImportErrorDomain";
    static constexpr const char* VKUnknownError = "VKUnknownError";
    static constexpr const char* VKFileExistsError = "VKFileExistsError";
    static constexpr const char* InvalidArgumentException = "NSInvalidArgumentException";
    // Export-session status values.
    static constexpr int StatusUnknown = 0;
    static constexpr int StatusExporting = 2;
    static constexpr int StatusCompleted = 3;
    static constexpr int StatusFailed = 4;
    static constexpr int StatusCancelled = 5;
    // The extraction copies the song in pieces of at most this many bytes.
    static constexpr int64_t extractionChunkSize = 102'400;

    struct Error {
        std::string domain;
        int code { 0 };
        std::string localizedDescription;
    };

    using Completion = std::function<void(VKLibraryImport&)>;

    static bool validIpodLibraryURL(const std::string& url);
    // The item's extension; raises for a missing or invalid URL.
    static std::string extensionForAssetURL(const std::string& assetURL);

    // Starts the export of the library item to the destination file URL and returns at once.
    void importAsset(const std::string& assetURL, const std::string& destinationURL, Completion completionBlock);
    // The song's bytes out of the movie's "mdat" atom into the destination (created or
    // emptied); raises on failure and leaves no destination file then.
    static void extractQuicktimeMovie(const std::string& movieURL, const std::string& destinationURL);

    std::optional<Error> error() const;
    int status() const;
    float progress() const;

private:
    void doMp3ImportToFile(const std::string& destinationURL, Completion completionBlock);
    // The session has ended: its final status and error are kept, the session let go.
    void releaseExport();

    mutable std::mutex m_mutex;
    std::shared_ptr<AssetExportSession> m_export;
    std::optional<Error> m_movieFileErr;
    std::optional<Error> m_finalError;
    int m_finalStatus { StatusUnknown };
    float m_finalProgress { 0 };
};
