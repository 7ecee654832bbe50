#pragma once

// The platform's movie player screen for the formats it opens itself (QuickTime and MPEG-4
// movies): the video over the whole screen on black, the status bar hidden while it shows,
// turning with the device. A top bar holds "Done" and the position bar: the elapsed time, a
// position slider and the time still to play; a bottom bar holds play/pause. A tap on the
// picture hides or shows both bars. Dragging the slider's thumb shows the times at the thumb
// and seeks there when the finger lifts. Playback starts when the screen is about to appear
// and stops when it is about to disappear; "Done" closes the screen. Runs on the media engine
// like every player here.

#include "platform/media/MediaPlayer.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

class BarButtonItem;
class Label;
class Slider;
class Toolbar;
class View;

enum class MovieScalingMode { None, AspectFit, AspectFill, Fill };
enum class MovieSourceType { Unknown, File, Streaming };

class MoviePlayerViewController : public ViewController, public MediaPlayerDelegate {
public:
    explicit MoviePlayerViewController(std::string contentURL);
    ~MoviePlayerViewController() override;

    const std::string& contentURL() const { return m_contentURL; }
    // Only aspect fit is drawn; the others are kept for the caller.
    MovieScalingMode scalingMode() const { return m_scalingMode; }
    void setScalingMode(MovieScalingMode mode) { m_scalingMode = mode; }
    MovieSourceType movieSourceType() const { return m_sourceType; }
    void setMovieSourceType(MovieSourceType type) { m_sourceType = type; }

    const std::shared_ptr<MediaPlayer>& player() const { return m_player; }
    const std::shared_ptr<View>& movieView() const { return m_movieView; }
    // The top bar: "Done" and the position bar.
    const std::shared_ptr<Toolbar>& controlBar() const { return m_controlBar; }
    const std::shared_ptr<View>& positionBar() const { return m_positionBar; }
    const std::shared_ptr<Label>& elapsedTimeLabel() const { return m_elapsedTimeLabel; }
    const std::shared_ptr<Slider>& positionSlider() const { return m_positionSlider; }
    const std::shared_ptr<Label>& remainingTimeLabel() const { return m_remainingTimeLabel; }
    // The bottom bar: play/pause.
    const std::shared_ptr<Toolbar>& playbackBar() const { return m_playbackBar; }
    const std::shared_ptr<BarButtonItem>& doneButtonItem() const { return m_doneButtonItem; }
    const std::shared_ptr<BarButtonItem>& playPauseButtonItem() const { return m_playPauseButtonItem; }

    void done();
    void togglePlayPause();
    bool areControlsHidden() const { return m_controlsHidden; }
    void setControlsHidden(bool hidden);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }

    void mediaPlayerTimeChanged(MediaPlayer& player) override;
    void mediaPlayerStateChanged(MediaPlayer& player) override;

private:
    void buildPositionBar(const QRectF& frame);
    void updatePlaybackBar();
    void positionSliderMoved();
    void positionSliderReleased();
    void showTimes(const MediaTime& elapsed, const MediaTime& remaining);
    // The movie's length as the last report of the player gives it.
    std::optional<int64_t> knownLength() const;

    std::string m_contentURL;
    MovieScalingMode m_scalingMode { MovieScalingMode::AspectFit };
    MovieSourceType m_sourceType { MovieSourceType::Unknown };
    std::shared_ptr<MediaPlayer> m_player;
    std::shared_ptr<View> m_movieView;
    std::shared_ptr<Toolbar> m_controlBar;
    std::shared_ptr<View> m_positionBar;
    std::shared_ptr<Label> m_elapsedTimeLabel;
    std::shared_ptr<Slider> m_positionSlider;
    std::shared_ptr<Label> m_remainingTimeLabel;
    std::shared_ptr<Toolbar> m_playbackBar;
    std::shared_ptr<BarButtonItem> m_doneButtonItem;
    std::shared_ptr<BarButtonItem> m_playPauseButtonItem;
    // A thumb under the finger: the player's reports neither move it nor change the times.
    bool m_scrubbing { false };
    bool m_controlsHidden { false };
    bool m_statusBarWasHidden { false };
};
