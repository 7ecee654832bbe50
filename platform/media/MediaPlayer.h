#pragma once

// The media engine's player object: one libVLC media player on the shared engine instance.
//
// Pictures are drawn through libVLC's video memory callbacks, so no video output plugin and no
// display are needed: the engine decodes into buffers of this player and each picture is
// handed to the main thread, where the VideoOutputView inside the drawable shows it.
//
// The engine reports on its own threads. Those reports only store what they carry and post it
// to the main thread; nothing calls into the engine from an engine thread. On the main thread
// the player stores the new state, position, time and remaining time and then tells its
// delegate. When the player goes, its events are detached before the engine's player is
// released, so no report can reach a player that is gone.
//
// Everything here belongs to the main thread, except that pause() made on the main thread is
// carried out on a background thread.

#include "platform/media/MediaTime.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class MediaPlayer;
class View;
class VideoOutputView;

enum class MediaPlayerState { Stopped = 0, Opening = 1, Buffering = 2, Ended = 3, Error = 4, Playing = 5, Paused = 6 };

class MediaPlayerDelegate {
public:
    virtual ~MediaPlayerDelegate() = default;
    virtual void mediaPlayerTimeChanged(MediaPlayer&) { }
    virtual void mediaPlayerStateChanged(MediaPlayer&) { }
};

class MediaPlayer : public std::enable_shared_from_this<MediaPlayer> {
public:
    // libVLC's volume scale: 100 is normal.
    static constexpr unsigned maximumVolume = 200;
    static constexpr int64_t jumpMilliseconds = 60'000;
    // Pictures the engine turns into RGB are scaled down to at most this many pixels on their
    // longer side: the height of the phone-sized screen at twice its points, more than the
    // view can show.
    static constexpr unsigned maximumPictureSide = 960;
    // Pictures the engine hands over in the decoder's own layout are kept at the video's own
    // size up to this many pixels on their longer side, and only larger ones are scaled.
    static constexpr unsigned maximumNativePictureSide = 1920;

    enum class Output { VideoAndAudio, AudioOnly };
    static std::shared_ptr<MediaPlayer> create(Output output = Output::VideoAndAudio);
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    void setDelegate(std::weak_ptr<MediaPlayerDelegate> delegate) { m_delegate = std::move(delegate); }
    // The video is drawn into `view`, in a VideoOutputView that fills it.
    void setDrawable(const std::shared_ptr<View>& view);
    std::shared_ptr<VideoOutputView> videoOutputView() const { return m_outputView.lock(); }

    // A file URL, a path or another address the engine opens. Setting the media it already
    // has changes nothing.
    void setMedia(const std::string& url);
    const std::string& mediaURL() const { return m_mediaURL; }

    // After the end of the media, play starts again from the beginning.
    void play();
    void pause();
    void stop();

    MediaPlayerState state() const { return m_state; }
    // Opening, buffering or playing.
    bool isPlaying() const;
    // 0 to 1 of the length, as last reported.
    float position() const { return m_position; }
    // After the end of the media, playback starts again from `position`. The delegate hears
    // the new position and time at once (a paused engine would not report them).
    void setPosition(float position);
    // Elapsed time as last reported; no value before the first report.
    MediaTime time() const { return m_time; }
    // Negative: minus the time still to play, worked out from the elapsed time and the
    // position at each report; no value while the position says nothing (0 or not finite).
    MediaTime remainingTime() const { return m_remainingTime; }
    static MediaTime remainingTimeFor(int64_t elapsedMilliseconds, float position);

    bool isSeekable() const;
    // The volume asked for (100 until set); the engine takes it whenever it has an audio output.
    unsigned audioVolume() const { return m_audioVolume; }
    // Values above maximumVolume are set as maximumVolume.
    void setAudioVolume(unsigned volume);
    // 60 s on or back when the media is seekable; back never goes before the start.
    void jumpForward();
    void jumpBackward();
    // Where a jump of `milliseconds` from `now` lands: never before the start.
    static int64_t jumpTarget(int64_t now, int64_t milliseconds);

    // Pictures the engine has decoded for this player so far.
    uint64_t picturesDecoded() const;

    struct Engine;

private:
    explicit MediaPlayer(Output output);
    void engineStateChanged(MediaPlayerState state, bool endOfMedia);
    bool mediaHasTracks() const;
    void engineTimeChanged(int64_t milliseconds, float position);
    void enginePicture();
    void jumpBy(int64_t milliseconds);
    // An engine that has reached the end of its media takes no more play or seek: its input is
    // over. Stopping it lets play start a new one.
    void startAgainIfEnded();

    Output m_output;
    std::shared_ptr<Engine> m_engine;
    std::weak_ptr<MediaPlayerDelegate> m_delegate;
    std::weak_ptr<VideoOutputView> m_outputView;
    std::string m_mediaURL;
    MediaPlayerState m_state { MediaPlayerState::Stopped };
    float m_position { 0 };
    MediaTime m_time;
    MediaTime m_remainingTime;
    unsigned m_audioVolume { 100 };
    // A pause asked for and not yet overtaken by play or stop: a pause the engine reports
    // without one is its own, at the end of the media ("--play-and-pause").
    bool m_pauseAsked { false };
    bool m_ended { false };
};
