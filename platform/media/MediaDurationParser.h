#pragma once

// The length of a media file as the media engine's parser finds it, waiting on this call's
// own state with a deadline (no event loop runs meanwhile).

#include <optional>
#include <string>

class MediaDurationParser {
public:
    static constexpr double defaultDeadlineSeconds = 5.0;

    // Seconds; nullopt when the file does not parse, has no known length or the deadline
    // passes.
    static std::optional<double> durationOfFile(const std::string& path, double deadlineSeconds = defaultDeadlineSeconds);
};
