#pragma once

// Runs the media engine's parser over a local media item and waits for it on this call's own
// state, with a deadline (no event loop runs meanwhile). The durations and the music library's
// tags are read from what it finds.

struct libvlc_media_t;

class MediaParser {
public:
    // Whether the item parsed completely before the deadline; a parse still running then is
    // stopped.
    static bool parseLocal(libvlc_media_t* media, double deadlineSeconds);
};
