#pragma once

// The media export session. Only the pass-through preset exists here: the export copies the
// source file to the output URL unchanged, on a background thread, in chunks, so progress can
// be read and the export cancelled between chunks. The output type is checked against the
// types a pass-through copy can claim, not against the bytes. An MP3 exported as a QuickTime
// movie is the one exception: its bytes go unchanged into the movie's "mdat" atom, after an
// "ftyp" and a "wide" atom, as a pass-through movie of a song is laid out.
//
// The source is a file URL, a plain path, or a music-library asset URL.
//
// The session never replaces a file: an existing output fails the export. The output is
// written under a temporary name beside it (AtomicFileWriter) and takes its name only when
// whole and on disk, so a failed, cancelled or killed export leaves no partial file at the
// output.
//
// status() starts Unknown, is Exporting from exportAsynchronously() on and ends Completed,
// Failed or Cancelled; the completion handler runs once, on the export thread, after the final
// status is set. Status, progress and error may be read from any thread.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class AssetExportSession : public std::enable_shared_from_this<AssetExportSession> {
public:
    enum class Status { Unknown = 0, Waiting = 1, Exporting = 2, Completed = 3, Failed = 4, Cancelled = 5 };

    static constexpr const char* presetPassthrough = "AVAssetExportPresetPassthrough";
    static constexpr const char* fileTypeQuickTimeMovie = "com.apple.quicktime-movie";
    static constexpr const char* fileTypeMPEG4 = "public.mpeg-4";
    static constexpr const char* fileTypeAppleM4V = "com.apple.m4v-video";
    static constexpr const char* fileType3GPP = "public.3gpp";
    static constexpr const char* fileTypeAppleM4A = "com.apple.m4a-audio";
    static constexpr const char* fileTypeWAVE = "com.microsoft.waveform-audio";
    static constexpr const char* fileTypeAIFF = "public.aiff-audio";
    // The other containers a photo library holds videos in; a pass-through copy keeps them
    // as they are.
    static constexpr const char* fileTypeAVI = "public.avi";
    static constexpr const char* fileTypeMPEG = "public.mpeg";
    static constexpr const char* fileTypeMatroska = "org.matroska.mkv";
    static constexpr const char* fileTypeWebM = "org.webmproject.webm";

    // Copies are made in pieces of this size: small enough that cancelling and progress are
    // prompt, large enough that a video copies at disk speed.
    static constexpr size_t chunkSize = 1 << 20;

    struct Error {
        std::string localizedDescription;
        std::string localizedRecoverySuggestion;
    };

    // `sourceURL` is a file URL (or a plain path) of the asset.
    static std::shared_ptr<AssetExportSession> create(const std::string& sourceURL, const std::string& presetName);
    AssetExportSession(std::string sourcePath, std::string presetName);

    const std::string& presetName() const { return m_presetName; }
    // Whether the source named a file (a library item that is gone names none).
    bool hasSource() const { return !m_sourcePath.empty(); }
    const std::string& outputURL() const { return m_outputURL; }
    void setOutputURL(const std::string& url) { m_outputURL = url; }
    const std::string& outputFileType() const { return m_outputFileType; }
    void setOutputFileType(const std::string& type) { m_outputFileType = type; }

    void exportAsynchronously(std::function<void()> completion);
    void cancelExport() { m_cancelRequested = true; }

    Status status() const { return m_status; }
    // 0 to 1.
    float progress() const { return m_progress; }
    Error error() const;

    // The output type a pass-through export claims for a file of this extension (lower case);
    // none for extensions it does not know.
    static std::optional<std::string> passThroughFileTypeForExtension(const std::string& extension);

    // A file URL or a plain path as a local path; empty for anything else.
    static std::string localPathForURL(const std::string& url);

private:
    void run();
    void finish(Status status, Error error = {});

    std::string m_sourcePath;
    std::string m_presetName;
    std::string m_outputURL;
    std::string m_outputFileType;
    std::function<void()> m_completion;
    std::atomic<Status> m_status { Status::Unknown };
    std::atomic<float> m_progress { 0 };
    std::atomic<bool> m_cancelRequested { false };
    mutable std::mutex m_errorMutex;
    Error m_error;
};
