#pragma once

// The platform's movie player screen for the formats it opens itself (QuickTime and MPEG-4
// movies): the video full screen on black, with a top bar holding "Done", play/pause and the
// elapsed time. Playback starts when the screen is about to appear and stops when it is about
// to disappear; "Done" closes the screen. Runs on the media engine like every player here.

#include "platform/media/MediaPlayer.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

class BarButtonItem;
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
    const std::shared_ptr<Toolbar>& controlBar() const { return m_controlBar; }
    const std::shared_ptr<BarButtonItem>& doneButtonItem() const { return m_doneButtonItem; }
    const std::shared_ptr<BarButtonItem>& playPauseButtonItem() const { return m_playPauseButtonItem; }

    void done();
    void togglePlayPause();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void mediaPlayerTimeChanged(MediaPlayer& player) override;
    void mediaPlayerStateChanged(MediaPlayer& player) override;

private:
    void updateControlBar();

    std::string m_contentURL;
    MovieScalingMode m_scalingMode { MovieScalingMode::AspectFit };
    MovieSourceType m_sourceType { MovieSourceType::Unknown };
    std::shared_ptr<MediaPlayer> m_player;
    std::shared_ptr<View> m_movieView;
    std::shared_ptr<Toolbar> m_controlBar;
    std::shared_ptr<BarButtonItem> m_doneButtonItem;
    std::shared_ptr<BarButtonItem> m_playPauseButtonItem;
    std::shared_ptr<BarButtonItem> m_timeItem;
};
