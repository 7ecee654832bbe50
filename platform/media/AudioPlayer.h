#pragma once

// The audio player for sound files: one item at a time through the media engine, without
// video. Replacing the item starts the next play() from the beginning of the new item, even
// when it is the same file again. Main thread only.

#include "platform/media/MediaPlayer.h"

#include <memory>
#include <string>

class AudioPlayer {
public:
    explicit AudioPlayer(const std::string& url);

    // The player's item becomes the file at `url`; play() starts it from its beginning.
    void replaceCurrentItemWithURL(const std::string& url);
    const std::string& currentItemURL() const { return m_player->mediaURL(); }

    void play() { m_player->play(); }
    void pause() { m_player->pause(); }
    // Stops at once (waiting for the engine), for when the file is about to go.
    void stop() { m_player->stop(); }
    // Opening, buffering or playing, as the engine last reported.
    bool isPlaying() const { return m_player->isPlaying(); }
    const MediaPlayer& mediaPlayer() const { return *m_player; }

private:
    std::shared_ptr<MediaPlayer> m_player;
};
