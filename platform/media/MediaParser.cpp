/*
 * Parses a media item synchronously. A parsed-changed callback sets a flag on state held on this
 * call's stack and wakes the waiting call. The wait gives up at the deadline and then stops the
 * parse. Success needs both the callback and a done status.
 */
#include "platform/media/MediaParser.h"

#include <vlc/vlc.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

struct ParseState {
    std::mutex mutex;
    std::condition_variable changed;
    bool parsed { false };
};

void parsedChanged(const libvlc_event_t*, void* opaque)
{
    auto* state = static_cast<ParseState*>(opaque);
    std::lock_guard lock(state->mutex);
    state->parsed = true;
    state->changed.notify_all();
}

}

bool MediaParser::parseLocal(libvlc_media_t* media, double deadlineSeconds)
{
    if (!media)
        return false;
    ParseState state;
    libvlc_event_manager_t* events = libvlc_media_event_manager(media);
    libvlc_event_attach(events, libvlc_MediaParsedChanged, parsedChanged, &state);
    // For example, 2.5 s gives 2500 ms; fractions of a millisecond are dropped.
    int timeoutMs = int(deadlineSeconds * 1000);
    bool parsed = false;
    // If the request fails, parsed stays false and the parse is stopped without any wait.
    if (libvlc_media_parse_with_options(media, libvlc_media_parse_local, timeoutMs) == 0) {
        std::unique_lock lock(state.mutex);
        // The predicate also covers a callback that fired before the wait began.
        parsed = state.changed.wait_for(lock, std::chrono::duration<double>(deadlineSeconds), [&] { return state.parsed; });
    }
    if (!parsed)
        libvlc_media_parse_stop(media);
    // Detaching waits for a callback in progress, so the state may go out of scope after it.
    libvlc_event_detach(events, libvlc_MediaParsedChanged, parsedChanged, &state);
    return parsed && libvlc_media_get_parsed_status(media) == libvlc_media_parsed_status_done;
}
