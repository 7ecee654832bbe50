#pragma once

// One frame of a video through the media engine, for thumbnails. The engine decodes on its
// own threads into a buffer of this call; the caller waits on that call's own state until the
// frame comes, the media ends or fails, or the deadline passes. No event loop runs while it
// waits, so nothing else in the program moves meanwhile, and any number of grabs may run at
// once on different threads. The engine's player winds down in the background after the
// frame came.

#include <QImage>

#include <functional>
#include <stop_token>
#include <string>

struct libvlc_media_player_t;

class VideoFrameGrabber {
public:
    // Generous for one frame of a local file; a file that needs longer is broken or hostile.
    static constexpr double defaultDeadlineSeconds = 10.0;

    struct Result {
        QImage frame;                // null when no frame came
        double durationSeconds { 0 }; // 0 when the engine did not know the length
        bool timedOut { false };
    };

    // The frame at the key frame nearest before `atSeconds` (the first frame when the video is
    // shorter), scaled down so that its shorter side is `shortSide` pixels (0: full size).
    // Asking `stop` ends the wait as the deadline does.
    static Result grabFrame(const std::string& path, double atSeconds, int shortSide,
        double deadlineSeconds = defaultDeadlineSeconds, std::stop_token stop = {});

    // For tests: told, on the grabbing thread, when a grab has made its player (before it
    // plays) and after each command that sets the player going, so a test can hold the grab
    // back while the engine runs ahead. Empty to stop.
    enum class Step { PlayerMade, PlaybackAsked };
    using StepObserver = std::function<void(Step, libvlc_media_player_t*)>;
    static void setStepObserver(StepObserver observer);
};
