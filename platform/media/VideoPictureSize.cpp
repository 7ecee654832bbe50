#include "platform/media/VideoPictureSize.h"

#include <vlc/vlc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

std::pair<unsigned, unsigned> VideoPictureSize::visibleSize(libvlc_media_t* media, unsigned offeredWidth, unsigned offeredHeight)
{
    libvlc_media_track_t** tracks = nullptr;
    unsigned count = media ? libvlc_media_tracks_get(media, &tracks) : 0;
    std::pair<unsigned, unsigned> size { offeredWidth, offeredHeight };
    for (unsigned i = 0; i < count; ++i) {
        const libvlc_media_track_t* track = tracks[i];
        if (track->i_type != libvlc_track_video || !track->video || !track->video->i_width || !track->video->i_height)
            continue;
        unsigned w = track->video->i_width, h = track->video->i_height;
        if (track->video->i_sar_num && track->video->i_sar_den)
            w = unsigned(std::lround(double(w) * track->video->i_sar_num / track->video->i_sar_den));
        // A video turned by its metadata comes turned.
        if ((offeredWidth > offeredHeight) != (w > h))
            std::swap(w, h);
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
    double scale = double(limit) / side;
    return { std::max(1u, unsigned(std::lround(w * scale))), std::max(1u, unsigned(std::lround(h * scale))) };
}

void VideoPictureSize::describeRGB32(std::pair<unsigned, unsigned> size, char* chroma, unsigned* width, unsigned* height,
    unsigned* pitches, unsigned* lines)
{
    std::memcpy(chroma, "RV32", 4);
    *width = size.first;
    *height = size.second;
    pitches[0] = size.first * 4;
    lines[0] = size.second;
}
