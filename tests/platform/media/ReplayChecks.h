#pragma once

// Checks for playing a clip again after its end. The clips are red for their first second and
// blue for their second, so a red picture with a time in the first second comes only from
// playing that part again, and the end shows blue at a time in the second.

#include "platform/media/MediaPlayer.h"
#include "platform/media/VideoOutputView.h"
#include "tests/support/MediaFixtures.h"

#include <QColor>

// Playback waits on the engine's threads, which a busy machine slows down.
constexpr double kReplayDeadlineSeconds = 60;

inline bool showsColourAtTime(const MediaPlayer& player, const QColor& colour, int64_t from, int64_t to)
{
    auto output = player.videoOutputView();
    const MediaTime time = player.time();
    return output && similarColours(centreColour(output->picture()), colour) && time.hasValue() && time.milliseconds() >= from
        && time.milliseconds() < to;
}

inline bool playsTheRedSecond(const MediaPlayer& player)
{
    return showsColourAtTime(player, Qt::red, 0, 1000);
}

// The engine holds the last picture at the end, or stops.
inline bool endedOnBlue(const MediaPlayer& player)
{
    const auto state = player.state();
    return (state == MediaPlayerState::Paused || state == MediaPlayerState::Stopped)
        && showsColourAtTime(player, Qt::blue, 1000, 2000);
}
