/*
 * Parses the file with the shared engine via MediaParser::parseLocal and converts the engine's
 * length from milliseconds to seconds, releasing the media object on every path after it is made.
 */
#include "platform/media/MediaDurationParser.h"

#include "platform/media/MediaEngine.h"
#include "platform/media/MediaParser.h"

#include <vlc/vlc.h>

std::optional<double> MediaDurationParser::durationOfFile(const std::string& path, double deadlineSeconds)
{
    libvlc_instance_t* engine = MediaEngine::sharedInstance();
    if (!engine)
        return std::nullopt;
    libvlc_media_t* media = libvlc_media_new_path(engine, path.c_str());
    if (!media)
        return std::nullopt;
    std::optional<double> duration;
    if (MediaParser::parseLocal(media, deadlineSeconds)) {
        libvlc_time_t length = libvlc_media_get_duration(media);
        // A length of zero or less counts as unknown; 90500 ms gives 90.5 seconds.
        if (length > 0)
            duration = double(length) / 1000.0;
    }
    libvlc_media_release(media);
    return duration;
}
