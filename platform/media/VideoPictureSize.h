#pragma once

// The size of the pictures a video shows, for the media engine's picture callbacks. The size
// the engine offers a callback is its decoding buffer's, padded to whole macroblocks (640 x 368
// for a 640 x 360 video), so the video track's own size, corrected for non-square pixels,
// is what counts.

#include <cstddef>
#include <utility>

struct libvlc_media_t;

class VideoPictureSize {
public:
    // The visible size of the media's video track (turned the way the engine offers it), or
    // the offered size when the track does not say.
    static std::pair<unsigned, unsigned> visibleSize(libvlc_media_t* media, unsigned offeredWidth, unsigned offeredHeight);
    // The size scaled down, keeping its aspect, so that the side `longer ? longer : shorter`
    // is at most `limit` pixels; sizes within it stay as they are.
    static std::pair<unsigned, unsigned> limitedSize(std::pair<unsigned, unsigned> size, unsigned limit, bool limitLongerSide);
    // Answers the engine's format callback: 32-bit RGB pictures of `size`, one plane.
    static void describeRGB32(std::pair<unsigned, unsigned> size, char* chroma, unsigned* width, unsigned* height,
        unsigned* pitches, unsigned* lines);
    // The engine offers its decoder's own picture layout first. A hardware decoder's surface
    // can never reach memory callbacks: refusing it at once lets the engine go on to software
    // decoding, where accepting it costs a failed search for a converter.
    static bool isHardwareSurface(const char* chroma);
    // Whether the offered layout is planar 4:2:0 YUV that the pictures can keep as it is; sets
    // `fullRange` for its full-level variant.
    static bool isPlanarYUV420(const char* chroma, bool* fullRange);
    // Answers the format callback with planar 4:2:0 pictures of `size` in the offered layout.
    static void describeYUV420(std::pair<unsigned, unsigned> size, unsigned* width, unsigned* height, unsigned* pitches,
        unsigned* lines);
    // Bytes of one picture of the layout described.
    static size_t bufferBytes(const unsigned* pitches, const unsigned* lines);
};
