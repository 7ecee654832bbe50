#pragma once

// The full-screen player for one video file: the picture (a tap on it shows or hides the
// controls and the status bar), a bottom panel with play/pause, 60-second jumps, a position
// slider and a volume slider, and a top bar with "Done" and the remaining time. Playback runs
// through the media engine's player and starts each time the screen is about to appear; it
// stops each time the screen is about to disappear. Nothing hides the controls by itself.
//
// Make one with its default constructor, setUrl() with the video's file URL, and present it
// (or push it); the presenting screen keeps it while it is shown. One screen plays one URL.

#include "platform/media/MediaPlayer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

class BarButtonItem;
class Button;
class NavigationController;
class Slider;
class Toolbar;
class View;

class PLNXMovieViewController : public ViewController, public MediaPlayerDelegate, public AlertViewDelegate {
public:
    static constexpr const char* PLNXMovieViewControllerHUDFadeInAnimation = "PLNXMovieViewControllerHUDFadeInAnimation";
    static constexpr const char* PLNXMovieViewControllerHUDFadeOutAnimation = "PLNXMovieViewControllerHUDFadeOutAnimation";

    PLNXMovieViewController();
    ~PLNXMovieViewController() override;

    const std::string& url() const { return m_url; }
    void setUrl(const std::string& url) { m_url = url; }

    const std::shared_ptr<MediaPlayer>& mediaPlayer() const { return m_mediaPlayer; }
    const std::shared_ptr<View>& movieView() const { return m_movieView; }
    const std::shared_ptr<View>& HUDView() const { return m_HUDView; }
    const std::shared_ptr<Toolbar>& topView() const { return m_topView; }
    const std::shared_ptr<BarButtonItem>& remainingTimeLabel() const { return m_remainingTimeLabel; }
    const std::shared_ptr<BarButtonItem>& doneButtonItem() const { return m_doneButtonItem; }
    const std::shared_ptr<Slider>& positionSlider() const { return m_positionSlider; }
    const std::shared_ptr<Slider>& volumeSlider() const { return m_volumeSlider; }
    const std::shared_ptr<Button>& playOrPauseButton() const { return m_playOrPauseButton; }
    const std::shared_ptr<Button>& goForwardButton() const { return m_goForwardButton; }
    const std::shared_ptr<Button>& goBackwardButton() const { return m_goBackwardButton; }

    // Actions of the controls.
    void togglePlayOrPause();
    void position();
    void volume();
    void goForward();
    void goBackward();
    void toggleHUDVisibility();
    void dismiss();

    bool hudVisibility() const { return m_hudVisibility; }
    // Fades the controls and the status bar in or out; with the current value it sets them at
    // once.
    void setHudVisibility(bool visible);

    // The volume the engine gets for a slider value: value x 200, truncated.
    static unsigned engineVolumeForSliderValue(double value);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }
    // The top bar goes below where the status bar will be: 20 points down while the screen
    // covers the status bar's place, at the screen's top while the screen lies below the bar.
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;

    // What the screen shows for the player's reports: the slider's position and the remaining
    // time; the play or pause image and whether the device may sleep.
    void showTime(float position, const MediaTime& remainingTime);
    void showState(MediaPlayerState state);

    // MediaPlayerDelegate
    void mediaPlayerTimeChanged(MediaPlayer& player) override;
    void mediaPlayerStateChanged(MediaPlayer& player) override;
    // AlertViewDelegate: the first button closes, any other resumes.
    void alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) override;

private:
    void keepPictureOnScreen();
    void placeTopBarBelowStatusBar();
    std::shared_ptr<Button> makeButton(const QRectF& frame, const std::string& imageName,
        void (PLNXMovieViewController::*action)());

    std::string m_url;
    std::shared_ptr<MediaPlayer> m_mediaPlayer;
    std::shared_ptr<View> m_movieView;
    std::shared_ptr<View> m_HUDView;
    std::shared_ptr<Toolbar> m_topView;
    std::shared_ptr<BarButtonItem> m_remainingTimeLabel;
    std::shared_ptr<BarButtonItem> m_doneButtonItem;
    std::shared_ptr<Slider> m_positionSlider;
    std::shared_ptr<Slider> m_volumeSlider;
    std::shared_ptr<Button> m_playOrPauseButton;
    std::shared_ptr<Button> m_goForwardButton;
    std::shared_ptr<Button> m_goBackwardButton;
    bool m_hudVisibility { false };
    bool m_wasPushedAnimated { false };
    std::shared_ptr<NavigationController> m_navigationController;
    int m_oldStatusBarSyle { 0 };
};
