#pragma once

// What the media engine's parser finds in a media file: its tracks, its length and its title. The call
// waits on its own state with a deadline (no event loop runs meanwhile); a file that keeps the
// parser past the deadline is given up, and the engine lets go of it in the background, so a
// broken or hostile file cannot hold the caller.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

struct MediaTrackInfo {
    enum class Kind { Video, Audio, Other };
    Kind kind { Kind::Other };
    unsigned width { 0 };
    unsigned height { 0 };
    unsigned channels { 0 };
    // Samples per second of an audio track.
    unsigned rate { 0 };
};

struct MediaInfo {
    // Milliseconds; nullopt when the engine does not know the length.
    std::optional<int64_t> durationMs;
    std::vector<MediaTrackInfo> tracks;
    // The title tag; without one the engine gives the file's name.
    std::string title;
};

class MediaInfoParser {
public:
    // Generous for a local file; one that needs longer is broken.
    static constexpr double defaultDeadlineSeconds = 20.0;

    // nullopt when the file does not parse, the deadline passes or `stop` is asked.
    static std::optional<MediaInfo> parseFile(const std::string& path, double deadlineSeconds = defaultDeadlineSeconds,
        std::stop_token stop = {});
};
