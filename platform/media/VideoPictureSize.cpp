/*
 * Works out the size and buffer layout of the pictures requested from libvlc's format callback.
 * The visible track size replaces the offered one and may then be scaled down to a limit. It is
 * then described either as one RV32 plane or as three I420/J420 planes, and bufferBytes sums the
 * planes to size the picture buffer. Every function is static and keeps no state.
 */
#include "platform/media/VideoPictureSize.h"

#include <vlc/vlc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

std::pair<unsigned, unsigned> VideoPictureSize::visibleSize(libvlc_media_t* media, unsigned offeredWidth, unsigned offeredHeight)
{
    libvlc_media_track_t** tracks = nullptr;
    // Without media no tracks are asked for, and the offered size comes back unchanged.
    unsigned count = media ? libvlc_media_tracks_get(media, &tracks) : 0;
    std::pair<unsigned, unsigned> size { offeredWidth, offeredHeight };
    for (unsigned i = 0; i < count; ++i) {
        const libvlc_media_track_t* track = tracks[i];
        if (track->i_type != libvlc_track_video || !track->video || !track->video->i_width || !track->video->i_height)
            continue;
        unsigned w = track->video->i_width, h = track->video->i_height;
        // Non-square pixels scale the stored width: 720 x 576 with a 4:3 sample aspect gives 960 x
        // 576.
        if (track->video->i_sar_num && track->video->i_sar_den)
            w = unsigned(std::lround(double(w) * track->video->i_sar_num / track->video->i_sar_den));
        // A video turned by its metadata comes turned.
        if ((offeredWidth > offeredHeight) != (w > h))
            std::swap(w, h);
        // Only the first video track with both dimensions set decides; max keeps a rounded-down
        // width from reaching zero.
        size = { std::max(1u, w), std::max(1u, h) };
        break;
    }
    if (tracks)
        libvlc_media_tracks_release(tracks, count);
    return size;
}

std::pair<unsigned, unsigned> VideoPictureSize::limitedSize(std::pair<unsigned, unsigned> size, unsigned limit, bool limitLongerSide)
{
    auto [w, h] = size;
    unsigned side = limitLongerSide ? std::max(w, h) : std::min(w, h);
    if (limit == 0 || side <= limit)
        return size;
    // 1920 x 1080 limited to 720 on the longer side scales by 0.375 to 720 x 405; on the shorter
    // side it scales by 2/3 to 1280 x 720.
    double scale = double(limit) / side;
    return { std::max(1u, unsigned(std::lround(w * scale))), std::max(1u, unsigned(std::lround(h * scale))) };
}

void VideoPictureSize::describeRGB32(std::pair<unsigned, unsigned> size, char* chroma, unsigned* width, unsigned* height,
    unsigned* pitches, unsigned* lines)
{
    // Only the four characters are copied, with no terminating NUL.
    std::memcpy(chroma, "RV32", 4);
    *width = size.first;
    *height = size.second;
    pitches[0] = size.first * 4;
    lines[0] = size.second;
}

bool VideoPictureSize::isHardwareSurface(const char* chroma)
{
    // VA-API and VDPAU surfaces here; the other platforms' kinds for completeness.
    for (const char* prefix : { "VA", "VD", "DX", "D3D", "CVP", "MMAL", "ANOP" }) {
        // A prefix match, so any chroma that begins with one of these letter groups counts as a
        // hardware surface.
        if (std::strncmp(chroma, prefix, std::strlen(prefix)) == 0)
            return true;
    }
    return false;
}

bool VideoPictureSize::isPlanarYUV420(const char* chroma, bool* fullRange)
{
    // Only these two exact layouts are accepted; `fullRange` is left untouched when the answer is
    // false.
    const bool full = std::strncmp(chroma, "J420", 4) == 0;
    if (!full && std::strncmp(chroma, "I420", 4) != 0)
        return false;
    *fullRange = full;
    return true;
}

void VideoPictureSize::describeYUV420(std::pair<unsigned, unsigned> size, unsigned* width, unsigned* height,
    unsigned* pitches, unsigned* lines)
{
    *width = size.first;
    *height = size.second;
    pitches[0] = size.first;
    pitches[1] = pitches[2] = (size.first + 1) / 2;
    lines[0] = size.second;
    lines[1] = lines[2] = (size.second + 1) / 2;
}

size_t VideoPictureSize::bufferBytes(const unsigned* pitches, const unsigned* lines)
{
    size_t bytes = 0;
    // For 640 x 360 YUV this is 230400 + 2 x 57600 = 345600 bytes.
    for (int plane = 0; plane < 3; ++plane)
        bytes += size_t(pitches[plane]) * lines[plane];
    return bytes;
}
