#include "platform/media/MediaPlayer.h"

#include "platform/core/FileURL.h"
#include "platform/core/RunLoop.h"
#include "platform/media/MediaEngine.h"
#include "platform/media/VideoOutputView.h"
#include "platform/media/VideoPicture.h"
#include "platform/media/VideoPictureSize.h"

#include <QImage>
#include <QUrl>

#include <vlc/vlc.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

namespace {

struct PictureBuffer {
    std::vector<uint8_t> bytes;
    // Between the engine's lock and its display of the picture.
    bool heldByEngine { false };
    uint64_t lockedAt { 0 };
};

// Buffers the engine may hold at once before the oldest it never showed (a dropped picture)
// is taken back.
constexpr size_t maximumPoolSize = 8;

const libvlc_event_type_t engineEvents[] = {
    libvlc_MediaPlayerOpening,
    libvlc_MediaPlayerBuffering,
    libvlc_MediaPlayerPlaying,
    libvlc_MediaPlayerPaused,
    libvlc_MediaPlayerStopped,
    libvlc_MediaPlayerEndReached,
    libvlc_MediaPlayerEncounteredError,
    libvlc_MediaPlayerTimeChanged,
    libvlc_MediaPlayerPositionChanged,
};

}

// What the engine's threads share with the player. The engine's callbacks get a pointer to it;
// it lives until the engine's player is released, after its events are detached.
struct MediaPlayer::Engine {
    libvlc_media_player_t* player { nullptr };
    // Set once before any event is attached; only read afterwards.
    std::weak_ptr<MediaPlayer> owner;
    std::atomic<float> position { 0 };
    // Orders the commands: a pause carried out in the background is dropped when a later
    // command has been given meanwhile, so it never pauses what came after it.
    std::mutex commandMutex;
    uint64_t commands { 0 };
    std::atomic<uint64_t> picturesDecoded { 0 };

    std::mutex mutex; // guards what follows
    libvlc_media_t* media { nullptr };
    VideoPicture::Layout layout { VideoPicture::Layout::None };
    unsigned width { 0 };
    unsigned height { 0 };
    unsigned pitches[3] { 0, 0, 0 };
    unsigned lines[3] { 0, 0, 0 };
    size_t bufferBytes { 0 };
    // Buffers the engine draws into (see lockPicture).
    std::vector<std::shared_ptr<PictureBuffer>> pool;
    uint64_t locks { 0 };
    VideoPicture latestPicture;
    bool pictureDeliveryPending { false };

    ~Engine()
    {
        if (!player)
            return;
        libvlc_event_manager_t* events = libvlc_media_player_event_manager(player);
        // Detaching waits for a report in progress; none comes after it.
        for (auto type : engineEvents)
            libvlc_event_detach(events, type, &Engine::onEvent, this);
        libvlc_media_player_stop(player);
        libvlc_media_player_release(player);
        if (media)
            libvlc_media_release(media);
    }

    // Runs `work` on the main thread with the player, if it is still there then.
    void post(std::function<void(MediaPlayer&)> work)
    {
        dispatchAsyncMain([owner = owner, work = std::move(work)] {
            if (auto self = owner.lock())
                work(*self);
        });
    }

    void postState(MediaPlayerState state, bool endOfMedia = false)
    {
        post([state, endOfMedia](MediaPlayer& player) { player.engineStateChanged(state, endOfMedia); });
    }

    static void onEvent(const libvlc_event_t* event, void* opaque)
    {
        auto* engine = static_cast<Engine*>(opaque);
        switch (event->type) {
        case libvlc_MediaPlayerPositionChanged:
            engine->position = event->u.media_player_position_changed.new_position;
            break;
        case libvlc_MediaPlayerTimeChanged: {
            int64_t time = event->u.media_player_time_changed.new_time;
            float position = engine->position;
            engine->post([time, position](MediaPlayer& player) { player.engineTimeChanged(time, position); });
            break;
        }
        case libvlc_MediaPlayerOpening:
            engine->postState(MediaPlayerState::Opening);
            break;
        case libvlc_MediaPlayerBuffering:
            engine->postState(MediaPlayerState::Buffering);
            break;
        case libvlc_MediaPlayerPlaying:
            engine->postState(MediaPlayerState::Playing);
            break;
        case libvlc_MediaPlayerPaused:
            engine->postState(MediaPlayerState::Paused);
            break;
        case libvlc_MediaPlayerStopped:
            engine->postState(MediaPlayerState::Stopped);
            break;
        case libvlc_MediaPlayerEndReached:
            engine->postState(MediaPlayerState::Stopped, true);
            break;
        case libvlc_MediaPlayerEncounteredError:
            engine->postState(MediaPlayerState::Error);
            break;
        default:
            break;
        }
    }

    // Pictures keep the decoder's planar 4:2:0 layout at the video's own size (up to
    // maximumNativePictureSide): the engine then only copies them, and the view turns them
    // into RGB at the size it draws. Other layouts come as RGB, scaled by the engine.
    static unsigned setFormat(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
        unsigned* lines)
    {
        auto* engine = static_cast<Engine*>(*opaque);
        if (*width == 0 || *height == 0 || VideoPictureSize::isHardwareSurface(chroma))
            return 0;
        libvlc_media_t* media = nullptr;
        {
            std::lock_guard lock(engine->mutex);
            if ((media = engine->media))
                libvlc_media_retain(media);
        }
        const auto visible = VideoPictureSize::visibleSize(media, *width, *height);
        if (media)
            libvlc_media_release(media);
        bool fullRange = false;
        VideoPicture::Layout layout = VideoPicture::Layout::RGB32;
        if (VideoPictureSize::isPlanarYUV420(chroma, &fullRange)) {
            layout = fullRange ? VideoPicture::Layout::YUV420FullRange : VideoPicture::Layout::YUV420;
            VideoPictureSize::describeYUV420(VideoPictureSize::limitedSize(visible, maximumNativePictureSide, true), width,
                height, pitches, lines);
        } else {
            VideoPictureSize::describeRGB32(VideoPictureSize::limitedSize(visible, maximumPictureSide, true), chroma, width,
                height, pitches, lines);
        }
        std::lock_guard lock(engine->mutex);
        engine->layout = layout;
        engine->width = *width;
        engine->height = *height;
        std::copy(pitches, pitches + 3, engine->pitches);
        std::copy(lines, lines + 3, engine->lines);
        engine->bufferBytes = VideoPictureSize::bufferBytes(pitches, lines);
        engine->pool.clear();
        return 1;
    }

    // The engine draws into a buffer between lock and display (its unlock comes in between,
    // when the picture is complete); a buffer is free again once it is neither held by the
    // engine nor shown (only the pool refers to it).
    static void* lockPicture(void* opaque, void** planes)
    {
        auto* engine = static_cast<Engine*>(opaque);
        std::lock_guard lock(engine->mutex);
        const size_t size = engine->bufferBytes;
        std::shared_ptr<PictureBuffer> buffer;
        std::shared_ptr<PictureBuffer> oldestDropped;
        for (const auto& candidate : engine->pool) {
            if (candidate.use_count() != 1 || candidate->bytes.size() != size)
                continue;
            if (!candidate->heldByEngine) {
                buffer = candidate;
                break;
            }
            if (!oldestDropped || candidate->lockedAt < oldestDropped->lockedAt)
                oldestDropped = candidate;
        }
        if (!buffer && engine->pool.size() >= maximumPoolSize)
            buffer = oldestDropped;
        if (!buffer) {
            buffer = std::make_shared<PictureBuffer>();
            buffer->bytes.resize(size);
            engine->pool.push_back(buffer);
        }
        buffer->heldByEngine = true;
        buffer->lockedAt = ++engine->locks;
        uint8_t* plane = buffer->bytes.data();
        for (int i = 0; i < 3; ++i) {
            planes[i] = plane;
            plane += size_t(engine->pitches[i]) * engine->lines[i];
        }
        return buffer.get();
    }

    static void unlockPicture(void*, void*, void* const*) { }

    static void displayPicture(void* opaque, void* picture)
    {
        auto* engine = static_cast<Engine*>(opaque);
        ++engine->picturesDecoded;
        bool deliver = false;
        {
            std::lock_guard lock(engine->mutex);
            auto found = std::find_if(engine->pool.begin(), engine->pool.end(),
                [picture](const auto& buffer) { return buffer.get() == picture; });
            if (found == engine->pool.end())
                return;
            const std::shared_ptr<PictureBuffer>& buffer = *found;
            buffer->heldByEngine = false;
            if (buffer->bytes.size() != engine->bufferBytes || buffer->bytes.empty())
                return;
            // The picture keeps its buffer out of the pool for as long as anyone shows it.
            const uint8_t* planes[3];
            int pitches[3];
            const uint8_t* plane = buffer->bytes.data();
            for (int i = 0; i < 3; ++i) {
                planes[i] = plane;
                pitches[i] = int(engine->pitches[i]);
                plane += size_t(engine->pitches[i]) * engine->lines[i];
            }
            engine->latestPicture = VideoPicture(engine->layout, int(engine->width), int(engine->height), planes, pitches,
                std::shared_ptr<const void>(buffer));
            deliver = !engine->pictureDeliveryPending;
            engine->pictureDeliveryPending = true;
        }
        // One delivery at a time: a main thread that falls behind gets the latest picture.
        if (deliver)
            engine->post([](MediaPlayer& player) { player.enginePicture(); });
    }
};

std::shared_ptr<MediaPlayer> MediaPlayer::create(Output output)
{
    std::shared_ptr<MediaPlayer> player(new MediaPlayer(output));
    if (libvlc_instance_t* instance = MediaEngine::sharedInstance()) {
        auto engine = std::make_shared<Engine>();
        engine->player = libvlc_media_player_new(instance);
        if (engine->player) {
            engine->owner = player;
            libvlc_event_manager_t* events = libvlc_media_player_event_manager(engine->player);
            for (auto type : engineEvents)
                libvlc_event_attach(events, type, &Engine::onEvent, engine.get());
            if (output == Output::VideoAndAudio) {
                libvlc_video_set_callbacks(engine->player, &Engine::lockPicture, &Engine::unlockPicture,
                    &Engine::displayPicture, engine.get());
                libvlc_video_set_format_callbacks(engine->player, &Engine::setFormat, nullptr);
            }
            player->m_engine = std::move(engine);
        }
    }
    return player;
}

MediaPlayer::MediaPlayer(Output output)
    : m_output(output)
{
}

MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::setDrawable(const std::shared_ptr<View>& view)
{
    if (auto old = m_outputView.lock())
        old->removeFromSuperview();
    m_outputView.reset();
    if (!view)
        return;
    auto output = std::make_shared<VideoOutputView>(view->bounds());
    output->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    view->insertSubview(output, 0);
    m_outputView = output;
}

void MediaPlayer::setMedia(const std::string& url)
{
    if (url == m_mediaURL && !url.empty())
        return;
    m_mediaURL = url;
    m_pauseAsked = false;
    m_ended = false;
    if (!m_engine)
        return;
    libvlc_instance_t* instance = MediaEngine::sharedInstance();
    QUrl parsed(QString::fromStdString(url));
    libvlc_media_t* media = nullptr;
    if (!url.empty() && url.front() == '/')
        media = libvlc_media_new_path(instance, url.c_str());
    else if (auto path = parsed.isLocalFile() ? FileURL::toPath(url) : std::nullopt)
        media = libvlc_media_new_path(instance, path->c_str());
    else if (!url.empty())
        media = libvlc_media_new_location(instance, url.c_str());
    if (media && m_output == Output::AudioOnly)
        libvlc_media_add_option(media, ":no-video");
    {
        std::lock_guard lock(m_engine->commandMutex);
        ++m_engine->commands;
        libvlc_media_player_set_media(m_engine->player, media);
    }
    libvlc_media_t* old = nullptr;
    {
        std::lock_guard lock(m_engine->mutex);
        old = std::exchange(m_engine->media, media);
    }
    if (old)
        libvlc_media_release(old);
    m_position = 0;
    m_engine->position = 0;
    m_time = MediaTime::none();
    m_remainingTime = MediaTime::none();
}

void MediaPlayer::startAgainIfEnded()
{
    if (!m_ended || !m_engine)
        return;
    m_ended = false;
    std::lock_guard lock(m_engine->commandMutex);
    ++m_engine->commands;
    libvlc_media_player_stop(m_engine->player);
}

void MediaPlayer::play()
{
    if (!m_engine)
        return;
    m_pauseAsked = false;
    startAgainIfEnded();
    std::lock_guard lock(m_engine->commandMutex);
    ++m_engine->commands;
    libvlc_media_player_play(m_engine->player);
}

void MediaPlayer::pause()
{
    if (!m_engine)
        return;
    uint64_t command = 0;
    m_pauseAsked = true;
    {
        std::lock_guard lock(m_engine->commandMutex);
        command = ++m_engine->commands;
    }
    auto pauseUnlessOvertaken = [engine = m_engine, command] {
        std::lock_guard lock(engine->commandMutex);
        if (engine->commands == command)
            libvlc_media_player_set_pause(engine->player, 1);
    };
    // Pausing waits for the engine's threads; the main thread does not.
    if (isMainThread())
        dispatchBackground(pauseUnlessOvertaken);
    else
        pauseUnlessOvertaken();
}

void MediaPlayer::stop()
{
    if (!m_engine)
        return;
    m_pauseAsked = false;
    m_ended = false;
    std::lock_guard lock(m_engine->commandMutex);
    ++m_engine->commands;
    libvlc_media_player_stop(m_engine->player);
}

bool MediaPlayer::isPlaying() const
{
    return m_state == MediaPlayerState::Opening || m_state == MediaPlayerState::Buffering
        || m_state == MediaPlayerState::Playing;
}

void MediaPlayer::setPosition(float position)
{
    if (!m_engine || !std::isfinite(position))
        return;
    position = std::clamp(position, 0.0f, 1.0f);
    if (m_ended)
        play();
    libvlc_media_player_set_position(m_engine->player, position);
    // A paused engine reports no time until it plays again, so the new place is told at once.
    const libvlc_time_t length = libvlc_media_player_get_length(m_engine->player);
    if (length > 0)
        engineTimeChanged(int64_t(std::llround(double(position) * double(length))), position);
}

MediaTime MediaPlayer::remainingTimeFor(int64_t elapsedMilliseconds, float position)
{
    if (!std::isfinite(position) || position <= 0)
        return MediaTime::none();
    double remaining = -double(elapsedMilliseconds) * (1.0 - double(position)) / double(position);
    if (!std::isfinite(remaining))
        return MediaTime::none();
    return MediaTime(int64_t(remaining));
}

bool MediaPlayer::isSeekable() const
{
    return m_engine && libvlc_media_player_is_seekable(m_engine->player);
}

void MediaPlayer::setAudioVolume(unsigned volume)
{
    m_audioVolume = std::min(volume, maximumVolume);
    if (m_engine)
        libvlc_audio_set_volume(m_engine->player, int(m_audioVolume));
}

void MediaPlayer::jumpBy(int64_t milliseconds)
{
    if (!isSeekable())
        return;
    libvlc_media_player_set_time(m_engine->player, jumpTarget(libvlc_media_player_get_time(m_engine->player), milliseconds));
}

int64_t MediaPlayer::jumpTarget(int64_t now, int64_t milliseconds)
{
    return std::max<int64_t>(0, std::max<int64_t>(0, now) + milliseconds);
}

void MediaPlayer::jumpForward()
{
    jumpBy(jumpMilliseconds);
}

void MediaPlayer::jumpBackward()
{
    jumpBy(-jumpMilliseconds);
}

uint64_t MediaPlayer::picturesDecoded() const
{
    return m_engine ? m_engine->picturesDecoded.load() : 0;
}

bool MediaPlayer::mediaHasTracks() const
{
    libvlc_media_t* media = m_engine ? libvlc_media_player_get_media(m_engine->player) : nullptr;
    if (!media)
        return false;
    libvlc_media_track_t** tracks = nullptr;
    unsigned count = libvlc_media_tracks_get(media, &tracks);
    if (tracks)
        libvlc_media_tracks_release(tracks, count);
    libvlc_media_release(media);
    return count > 0;
}

void MediaPlayer::engineStateChanged(MediaPlayerState state, bool endOfMedia)
{
    // The engine also reports buffering while it plays; the state stays playing or paused then.
    if (state == MediaPlayerState::Buffering && (m_state == MediaPlayerState::Playing || m_state == MediaPlayerState::Paused))
        return;
    // An error ends the playback; the stop the engine reports after it does not undo it.
    if (state == MediaPlayerState::Stopped && m_state == MediaPlayerState::Error && !endOfMedia)
        return;
    // The engine "plays" a file it finds nothing to decode in and simply reaches its end: for
    // whoever watches, that file could not be played.
    if ((endOfMedia || state == MediaPlayerState::Paused) && !m_time.hasValue() && !mediaHasTracks())
        state = MediaPlayerState::Error;
    // The end of the media: reported as such, or a pause nobody asked for.
    if (endOfMedia || (state == MediaPlayerState::Paused && !m_pauseAsked))
        m_ended = true;
    else if (state == MediaPlayerState::Opening || state == MediaPlayerState::Playing)
        m_ended = false;
    m_state = state;
    // The engine makes its audio output when playback starts and may not have taken a volume
    // set before.
    if (state == MediaPlayerState::Playing && m_engine)
        libvlc_audio_set_volume(m_engine->player, int(m_audioVolume));
    if (auto delegate = m_delegate.lock())
        delegate->mediaPlayerStateChanged(*this);
}

void MediaPlayer::engineTimeChanged(int64_t milliseconds, float position)
{
    m_time = MediaTime(milliseconds);
    m_position = std::isfinite(position) ? std::clamp(position, 0.0f, 1.0f) : 0.0f;
    m_remainingTime = remainingTimeFor(milliseconds, position);
    if (auto delegate = m_delegate.lock())
        delegate->mediaPlayerTimeChanged(*this);
}

void MediaPlayer::enginePicture()
{
    VideoPicture picture;
    {
        std::lock_guard lock(m_engine->mutex);
        picture = std::exchange(m_engine->latestPicture, VideoPicture());
        m_engine->pictureDeliveryPending = false;
    }
    if (auto view = m_outputView.lock(); view && !picture.isNull())
        view->showPicture(picture);
}
