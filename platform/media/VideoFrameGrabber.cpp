#include "platform/media/VideoFrameGrabber.h"

#include "platform/media/MediaEngine.h"
#include "platform/media/VideoPictureSize.h"

#include <vlc/vlc.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using Deadline = std::chrono::steady_clock::time_point;

// What the engine's threads hand to one grab. It outlives the player: a player abandoned at
// the deadline is stopped in the background, still holding it.
struct GrabState {
    libvlc_media_t* media { nullptr };
    std::mutex mutex;
    std::condition_variable_any changed;
    int shortSide { 0 };
    unsigned width { 0 };
    unsigned height { 0 };
    std::vector<uint32_t> pixels;
    // Pictures count only once the seek is asked for; none is decoded before, as the player
    // starts paused, but this keeps it so.
    bool seekIssued { false };
    QImage frame;
    int pauses { 0 };
    bool finished { false };
};

unsigned setFormat(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches, unsigned* lines)
{
    auto* state = static_cast<GrabState*>(*opaque);
    if (*width == 0 || *height == 0 || VideoPictureSize::isHardwareSurface(chroma))
        return 0;
    auto [w, h] = VideoPictureSize::limitedSize(VideoPictureSize::visibleSize(state->media, *width, *height),
        unsigned(std::max(0, state->shortSide)), false);
    VideoPictureSize::describeRGB32({ w, h }, chroma, width, height, pitches, lines);
    std::lock_guard lock(state->mutex);
    state->width = w;
    state->height = h;
    state->pixels.assign(size_t(w) * h, 0);
    return 1;
}

void* lockPicture(void* opaque, void** planes)
{
    auto* state = static_cast<GrabState*>(opaque);
    planes[0] = state->pixels.data();
    return nullptr;
}

void displayPicture(void* opaque, void*)
{
    auto* state = static_cast<GrabState*>(opaque);
    std::lock_guard lock(state->mutex);
    if (state->seekIssued && state->frame.isNull() && !state->pixels.empty()) {
        state->frame = QImage(reinterpret_cast<const uchar*>(state->pixels.data()), int(state->width),
            int(state->height), int(state->width * 4), QImage::Format_RGB32)
                           .copy();
    }
    state->changed.notify_all();
}

void mediaFinished(const libvlc_event_t*, void* opaque)
{
    auto* state = static_cast<GrabState*>(opaque);
    std::lock_guard lock(state->mutex);
    state->finished = true;
    state->changed.notify_all();
}

void mediaPaused(const libvlc_event_t*, void* opaque)
{
    auto* state = static_cast<GrabState*>(opaque);
    std::lock_guard lock(state->mutex);
    ++state->pauses;
    state->changed.notify_all();
}

std::mutex stepObserverMutex;
VideoFrameGrabber::StepObserver stepObserver;

void tellStep(VideoFrameGrabber::Step step, libvlc_media_player_t* player)
{
    VideoFrameGrabber::StepObserver observer;
    {
        std::lock_guard lock(stepObserverMutex);
        observer = stepObserver;
    }
    if (observer)
        observer(step, player);
}

const libvlc_event_type_t finishingEvents[] = { libvlc_MediaPlayerEndReached, libvlc_MediaPlayerEncounteredError,
    libvlc_MediaPlayerStopped };

VideoFrameGrabber::Result attempt(const std::string& path, double atSeconds, int shortSide, Deadline deadline,
    const std::stop_token& stop)
{
    VideoFrameGrabber::Result result;
    // No sound: the engine on which a player opens no sound output.
    libvlc_instance_t* engine = MediaEngine::silentInstance();
    if (!engine)
        return result;
    libvlc_media_t* media = libvlc_media_new_path(engine, path.c_str());
    if (!media)
        return result;
    // One frame wants no sound, no subtitles, no frame threading (its pipeline holds the first
    // picture back until it is full) and no waiting for a cache or a clock. To seek, the
    // player starts paused: a start time given as an option races with the first packets,
    // and a picture from before the seek can reach the screen.
    for (const char* option : { ":no-audio", ":no-spu", ":no-sub-autodetect-file", ":avcodec-hw=none",
             ":avcodec-threads=1", ":input-fast-seek", ":file-caching=0", ":clock-synchro=0" })
        libvlc_media_add_option(media, option);
    const bool seeks = atSeconds > 0;
    if (seeks)
        libvlc_media_add_option(media, ":start-paused");
    libvlc_media_player_t* player = libvlc_media_player_new_from_media(media);
    if (!player) {
        libvlc_media_release(media);
        return result;
    }

    auto state = std::make_shared<GrabState>();
    state->shortSide = shortSide;
    state->media = media;
    state->seekIssued = !seeks;
    libvlc_video_set_callbacks(player, lockPicture, nullptr, displayPicture, state.get());
    libvlc_video_set_format_callbacks(player, setFormat, nullptr);
    libvlc_event_manager_t* events = libvlc_media_player_event_manager(player);
    for (auto type : finishingEvents)
        libvlc_event_attach(events, type, mediaFinished, state.get());
    libvlc_event_attach(events, libvlc_MediaPlayerPaused, mediaPaused, state.get());
    tellStep(VideoFrameGrabber::Step::PlayerMade, player);

    bool answered = true;
    // "--play-and-pause" makes the player pause at the end instead of ending: the end is the
    // first pause after the command that set the player playing (the play, or the unpause
    // after the seek). The pauses are counted before that command, as a broken or short file
    // can reach its end, and the engine report that pause, before this thread runs again.
    int pausesBefore = 0;
    if (libvlc_media_player_play(player) == 0) {
        tellStep(VideoFrameGrabber::Step::PlaybackAsked, player);
        std::unique_lock lock(state->mutex);
        if (seeks) {
            answered = state->changed.wait_until(lock, stop, deadline, [&] { return state->pauses > 0 || state->finished; });
            if (answered && !state->finished) {
                state->seekIssued = true;
                pausesBefore = state->pauses;
                lock.unlock();
                // A seek past the end does not always end the media: Matroska shows a grey
                // picture instead. A time beyond a known length takes the first frame.
                const libvlc_time_t length = libvlc_media_player_get_length(player);
                const auto target = libvlc_time_t(atSeconds * 1000);
                if (length <= 0 || target < length)
                    libvlc_media_player_set_time(player, target);
                libvlc_media_player_set_pause(player, 0);
                tellStep(VideoFrameGrabber::Step::PlaybackAsked, player);
                lock.lock();
            }
        }
        if (answered) {
            answered = state->changed.wait_until(lock, stop, deadline,
                [&] { return !state->frame.isNull() || state->finished || state->pauses > pausesBefore; });
        }
        result.frame = state->frame;
        result.timedOut = !answered;
    }
    libvlc_time_t length = libvlc_media_player_get_length(player);
    if (length <= 0)
        length = libvlc_media_get_duration(media);
    result.durationSeconds = length > 0 ? double(length) / 1000.0 : 0.0;

    auto release = [player, media, events, state] {
        libvlc_media_player_stop(player);
        for (auto type : finishingEvents)
            libvlc_event_detach(events, type, mediaFinished, state.get());
        libvlc_event_detach(events, libvlc_MediaPlayerPaused, mediaPaused, state.get());
        libvlc_media_player_release(player);
        libvlc_media_release(media);
    };
    // Stopping waits for the engine's threads to wind down, which the frame no longer needs;
    // and a player that missed the deadline may be stuck in a broken file. The caller waits
    // for neither.
    MediaEngine::releaseInBackground(release);
    return result;
}

}

void VideoFrameGrabber::setStepObserver(StepObserver observer)
{
    std::lock_guard lock(stepObserverMutex);
    stepObserver = std::move(observer);
}

VideoFrameGrabber::Result VideoFrameGrabber::grabFrame(const std::string& path, double atSeconds, int shortSide,
    double deadlineSeconds, std::stop_token stop)
{
    auto deadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(deadlineSeconds));
    Result result = attempt(path, atSeconds, shortSide, deadline, stop);
    // A video shorter than the asked time ends without a frame: take its first one instead.
    if (result.frame.isNull() && !result.timedOut && atSeconds > 0)
        result = attempt(path, 0, shortSide, deadline, stop);
    return result;
}
