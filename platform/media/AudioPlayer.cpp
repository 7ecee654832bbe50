#include "platform/media/AudioPlayer.h"

AudioPlayer::AudioPlayer(const std::string& url)
    : m_player(MediaPlayer::create(MediaPlayer::Output::AudioOnly))
{
    m_player->setMedia(url);
}

void AudioPlayer::replaceCurrentItemWithURL(const std::string& url)
{
    // A stopped player starts its media from the beginning, the same file included.
    m_player->stop();
    m_player->setMedia(url);
}
