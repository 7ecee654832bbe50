/*
 * Parses a local media file through the shared engine and turns what it found into a MediaInfo.
 * parseFile attaches parsedChanged to the media's events and starts a local parse with the
 * deadline as its timeout. It then waits on a condition variable until the callback sets the flag,
 * the deadline passes or stop is requested. The release closure holds its own shared_ptr to the
 * ParseState, so the callback's state outlives a call that hands its cleanup to a background
 * thread.
 */
#include "platform/media/MediaInfoParser.h"

#include "platform/media/MediaEngine.h"

#include <vlc/vlc.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Shared with the engine's thread; outlives a parse given up at its deadline.
struct ParseState {
    std::mutex mutex;
    std::condition_variable_any changed;
    bool parsed { false };
};

void parsedChanged(const libvlc_event_t*, void* opaque)
{
    auto* state = static_cast<ParseState*>(opaque);
    std::lock_guard lock(state->mutex);
    state->parsed = true;
    state->changed.notify_all();
}

MediaInfo infoOf(libvlc_media_t* media)
{
    MediaInfo info;
    libvlc_time_t length = libvlc_media_get_duration(media);
    // Zero or negative lengths leave durationMs unset.
    if (length > 0)
        info.durationMs = int64_t(length);
    libvlc_media_track_t** tracks = nullptr;
    unsigned count = libvlc_media_tracks_get(media, &tracks);
    for (unsigned i = 0; i < count; ++i) {
        const libvlc_media_track_t* track = tracks[i];
        MediaTrackInfo described;
        // Other track kinds, such as subtitles, are still listed as Kind::Other with zero fields.
        if (track->i_type == libvlc_track_video && track->video) {
            described.kind = MediaTrackInfo::Kind::Video;
            described.width = track->video->i_width;
            described.height = track->video->i_height;
        } else if (track->i_type == libvlc_track_audio && track->audio) {
            described.kind = MediaTrackInfo::Kind::Audio;
            described.channels = track->audio->i_channels;
            described.rate = track->audio->i_rate;
        }
        info.tracks.push_back(described);
    }
    // The track array is released with the count it was fetched with.
    if (tracks)
        libvlc_media_tracks_release(tracks, count);
    if (char* title = libvlc_media_get_meta(media, libvlc_meta_Title)) {
        info.title = title;
        // The engine hands back a malloc-allocated string, so it is freed once copied.
        std::free(title);
    }
    return info;
}

}

std::optional<MediaInfo> MediaInfoParser::parseFile(const std::string& path, double deadlineSeconds, std::stop_token stop)
{
    libvlc_instance_t* engine = MediaEngine::sharedInstance();
    if (!engine)
        return std::nullopt;
    libvlc_media_t* media = libvlc_media_new_path(engine, path.c_str());
    if (!media)
        return std::nullopt;
    auto state = std::make_shared<ParseState>();
    libvlc_event_manager_t* events = libvlc_media_event_manager(media);
    libvlc_event_attach(events, libvlc_MediaParsedChanged, parsedChanged, state.get());
    // The engine's timeout is in whole milliseconds: 2.5 seconds becomes 2500.
    const int timeoutMs = int(deadlineSeconds * 1000);
    bool parsed = false;
    if (libvlc_media_parse_with_options(media, libvlc_media_parse_local, timeoutMs) == 0) {
        std::unique_lock lock(state->mutex);
        // wait_for with a stop_token returns the predicate's value, so parsed is false on timeout
        // or a stop request unless the callback had already set the flag.
        parsed = state->changed.wait_for(lock, stop, std::chrono::duration<double>(deadlineSeconds), [&] { return state->parsed; });
    }
    std::optional<MediaInfo> info;
    // Only the done status is read, so a parse the engine ended as failed or timed out gives
    // nullopt even though the event fired.
    if (parsed && libvlc_media_get_parsed_status(media) == libvlc_media_parsed_status_done)
        info = infoOf(media);
    auto release = [media, events, state, parsed] {
        // An unfinished parse is stopped before the listener is detached and the media released.
        if (!parsed)
            libvlc_media_parse_stop(media);
        // Detaching waits for a callback in progress.
        libvlc_event_detach(events, libvlc_MediaParsedChanged, parsedChanged, state.get());
        libvlc_media_release(media);
    };
    // A parser stuck in a file (a pipe that never delivers, a hung mount) may not stop soon.
    if (parsed)
        release();
    else
        MediaEngine::releaseInBackground(release);
    return info;
}
