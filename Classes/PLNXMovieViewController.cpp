/*
 * Builds the player screen's views in code and ties the controls, the tap and the engine's reports
 * back to the screen through weak references, so none of them keeps the screen alive. loadView
 * makes the views, viewDidLoad creates the player and gives it the picture view, viewWillAppear
 * sets the media and plays, and viewWillDisappear stops it and restores the status bar, the idle
 * timer and the navigation bar. The engine's time and state reports update the position slider,
 * the remaining time, the play image and the idle timer. Layout differs between a pushed screen
 * and one presented on its own.
 */
#include "Classes/PLNXMovieViewController.h"

#include "platform/core/Log.h"
#include "platform/media/VideoOutputView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace {

constexpr double kHUDMargin = 10;
constexpr double kHUDHeight = 112;
constexpr double kHUDButtonSide = 44;
constexpr double kHUDButtonSpacing = 70;
constexpr double kSliderInset = 12;
constexpr double kVolumeSliderInset = 40;

// The play/pause button shows the play image only while the player is paused, and the pause image
// in every other state.
const char* const kPlayImage = "PLNXMovieViewHUDPlay_iPhone.png";
const char* const kPauseImage = "PLNXMovieViewHUDPause_iPhone.png";

}

PLNXMovieViewController::PLNXMovieViewController() = default;

// The player goes with the screen; its engine reports are detached before it is released.
PLNXMovieViewController::~PLNXMovieViewController() = default;

std::shared_ptr<Button> PLNXMovieViewController::makeButton(const QRectF& frame, const std::string& imageName,
    void (PLNXMovieViewController::*action)())
{
    auto button = std::make_shared<Button>(frame, ButtonType::Custom);
    button->setImage(Image::named(imageName), ControlStateNormal);
    button->setShowsTouchWhenHighlighted(true);
    // The button holds only a weak reference; once the screen is gone a tap does nothing, and
    // otherwise the member function pointer is called on the locked screen.
    std::weak_ptr<PLNXMovieViewController> weakSelf = std::static_pointer_cast<PLNXMovieViewController>(sharedController());
    button->addTarget(ControlEventTouchUpInside, [weakSelf, action](Control&) {
        if (auto self = weakSelf.lock())
            ((*self).*action)();
    });
    return button;
}

void PLNXMovieViewController::loadView()
{
    ViewController::loadView();
    auto root = view();
    root->setBackgroundColor(Qt::black);
    const QRectF bounds = root->bounds();
    std::weak_ptr<PLNXMovieViewController> weakSelf = std::static_pointer_cast<PLNXMovieViewController>(sharedController());

    m_movieView = std::make_shared<View>(bounds);
    m_movieView->setBackgroundColor(Qt::black);
    m_movieView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    root->addSubview(m_movieView);

    // Starts at the screen's top; placeTopBarBelowStatusBar moves it down when the status bar's
    // place must stay clear.
    m_topView = std::make_shared<Toolbar>(QRectF(0, 0, bounds.width(), Toolbar::barHeight));
    m_topView->setBarStyle(BarStyle::BlackTranslucent);
    m_topView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleBottomMargin);
    m_doneButtonItem = std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, [weakSelf](BarButtonItem&) {
        if (auto self = weakSelf.lock())
            self->dismiss();
    });
    // Shows the engine's "no time" text until the first time report arrives.
    m_remainingTimeLabel = std::make_shared<BarButtonItem>(MediaTime::none().stringValue(), BarButtonItemStyle::Plain);
    m_topView->setItems({ m_doneButtonItem, std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace),
        m_remainingTimeLabel });
    root->addSubview(m_topView);

    // The panel spans the width less a 10-point margin on each side and sits 10 points above the
    // bottom; on a 320-point-wide screen it is 300 wide.
    const double hudWidth = bounds.width() - 2 * kHUDMargin;
    m_HUDView = std::make_shared<View>(
        QRectF(kHUDMargin, bounds.height() - kHUDHeight - kHUDMargin, hudWidth, kHUDHeight));
    m_HUDView->setBackgroundColor(QColor(0, 0, 0, 170));
    m_HUDView->setCornerRadius(8);
    m_HUDView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);

    m_positionSlider = std::make_shared<Slider>(QRectF(kSliderInset, 8, hudWidth - 2 * kSliderInset, Slider::defaultHeight));
    m_positionSlider->setAutoresizingMask(AutoresizingFlexibleWidth);
    // Seeking on every move of the thumb would make the engine seek dozens of times a second.
    m_positionSlider->setContinuous(false);
    m_positionSlider->addTarget(ControlEventValueChanged, [weakSelf](Control&) {
        if (auto self = weakSelf.lock())
            self->position();
    });

    // The buttons start 4 points below the position slider; flexible left and right margins keep
    // them centred as the panel's width changes.
    const double buttonsTop = 8 + Slider::defaultHeight + 4;
    const double middle = hudWidth / 2;
    auto buttonFrame = [&](double centreX) {
        return QRectF(centreX - kHUDButtonSide / 2, buttonsTop, kHUDButtonSide, kHUDButtonSide);
    };
    // Backward and forward sit 70 points either side of the centre: in a 300-wide panel their
    // centres are at 80, 150 and 220.
    m_goBackwardButton = makeButton(buttonFrame(middle - kHUDButtonSpacing), "PLNXMovieViewHUDBackward_iPhone.png",
        &PLNXMovieViewController::goBackward);
    // Starts with the pause image because playback begins as soon as the screen is about to
    // appear.
    m_playOrPauseButton = makeButton(buttonFrame(middle), kPauseImage, &PLNXMovieViewController::togglePlayOrPause);
    m_goForwardButton = makeButton(buttonFrame(middle + kHUDButtonSpacing), "PLNXMovieViewHUDForward_iPhone.png",
        &PLNXMovieViewController::goForward);
    for (const auto& button : { m_goBackwardButton, m_playOrPauseButton, m_goForwardButton })
        button->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin);

    m_volumeSlider = std::make_shared<Slider>(QRectF(kVolumeSliderInset, buttonsTop + kHUDButtonSide + 4,
        hudWidth - 2 * kVolumeSliderInset, Slider::defaultHeight));
    m_volumeSlider->setAutoresizingMask(AutoresizingFlexibleWidth);
    // The starting value is 100 as a share of the engine's maximum volume.
    m_volumeSlider->setValue(double(100) / MediaPlayer::maximumVolume);
    m_volumeSlider->addTarget(ControlEventValueChanged, [weakSelf](Control&) {
        if (auto self = weakSelf.lock())
            self->volume();
    });

    // The list is typed as views so that the sliders and buttons convert to one element type.
    for (const std::shared_ptr<View>& part : std::initializer_list<std::shared_ptr<View>> {
             m_positionSlider, m_goBackwardButton, m_playOrPauseButton, m_goForwardButton, m_volumeSlider })
        m_HUDView->addSubview(part);
    root->addSubview(m_HUDView);
}

void PLNXMovieViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto self = std::static_pointer_cast<PLNXMovieViewController>(sharedController());
    // Runs after loadView, so the picture view the player draws into already exists.
    m_mediaPlayer = MediaPlayer::create();
    // The player holds the screen only weakly.
    m_mediaPlayer->setDelegate(std::weak_ptr<MediaPlayerDelegate>(self));
    m_mediaPlayer->setDrawable(m_movieView);

    std::weak_ptr<PLNXMovieViewController> weakSelf = self;
    // The recognizer is on the picture only; the panel and top bar are added above it, so touches
    // on them reach the controls instead.
    auto tap = std::make_shared<TapGestureRecognizer>([weakSelf](GestureRecognizer&) {
        if (auto screen = weakSelf.lock())
            screen->toggleHUDVisibility();
    });
    m_movieView->addGestureRecognizer(tap);

    m_positionSlider->setThumbImage(Image::named("inline-knob.png"), ControlStateNormal);
    m_positionSlider->setMinimumTrackImage(Image::named("VolumeBlueTrack.png").stretchableImage(5, 0), ControlStateNormal);
    m_positionSlider->setMaximumTrackImage(Image::named("VolumeWhiteTrack.png").stretchableImage(5, 0), ControlStateNormal);

    // Matches loadView, where the controls start shown, so the first tap fades them out.
    m_hudVisibility = true;
}

void PLNXMovieViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Remembered so that dismiss pops with the same animation the screen came in with.
    m_wasPushedAnimated = animated;
    // Kept so that viewWillDisappear shows this navigation controller's bar again before letting
    // go of it.
    auto navigation = navigationController();
    if (navigation != m_navigationController)
        m_navigationController = navigation;
    // Pushed, the screen lies under the status bar's place, as it does shown on its own while
    // the bar is hidden: the navigation controller gives it the whole screen whether the bar
    // shows or not, through turns, and gives the screens below their own place back when it
    // goes.
    setWantsFullScreenLayout(bool(m_navigationController));
    placeTopBarBelowStatusBar();
    auto& application = Application::shared();
    // The previous style is saved so viewWillDisappear can put it back.
    m_oldStatusBarSyle = int(application.statusBarStyle());
    application.setStatusBarStyle(StatusBarStyle::BlackTranslucent, animated);
    if (m_navigationController)
        m_navigationController->setNavigationBarHidden(true, animated);
    // The media is set again on every appearance, since viewWillDisappear stops the player each
    // time.
    m_mediaPlayer->setMedia(m_url);
    m_mediaPlayer->play();
}

void PLNXMovieViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Only a screen presented on its own moves its picture; a pushed one always has the whole
    // screen.
    if (!navigationController() && presentingViewController())
        keepPictureOnScreen();
}

void PLNXMovieViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    m_mediaPlayer->stop();
    auto& application = Application::shared();
    // showState turns the idle timer off while playing, so it is turned back on here whatever the
    // last state was.
    application.setIdleTimerDisabled(false);
    // Hiding the controls hides the status bar too, so it is shown again for the screens below.
    application.setStatusBarHidden(false, false);
    if (m_navigationController)
        m_navigationController->setNavigationBarHidden(false, animated);
    m_navigationController.reset();
    setWantsFullScreenLayout(false);
    application.setStatusBarStyle(StatusBarStyle(m_oldStatusBarSyle), animated);
}

void PLNXMovieViewController::willRotateToInterfaceOrientation(InterfaceOrientation, double)
{
    placeTopBarBelowStatusBar();
}

// Shown on its own, the screen moves with the status bar (the whole screen while the bar is
// hidden, below it while it shows), so a fixed place inside the screen would put the bar 20
// points too low, or under the status bar, once the other state comes. Pushed, it always has
// the whole screen, though its frame may be set only once it has appeared.
void PLNXMovieViewController::placeTopBarBelowStatusBar()
{
    if (!m_topView || !isViewLoaded())
        return;
    // A presented screen's top is its origin in screen coordinates. With a 20-point status bar:
    // the screen below a showing bar has top 20, so the bar goes to max(0, 20 − 20) = 0; while the
    // bar is hidden the top is 0 and the bar goes 20 down.
    const double screenTop = m_navigationController ? 0 : view()->convertPointToView(QPointF(), nullptr).y();
    QRectF frame = m_topView->frame();
    frame.moveTopLeft(QPointF(0, std::max(0.0, Screen::statusBarHeight - screenTop)));
    m_topView->setFrame(frame);
}

void PLNXMovieViewController::willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double)
{
    if (!navigationController() && presentingViewController())
        keepPictureOnScreen();
}

// The screen gives the status bar its place back when the bar shows, but the picture stays
// where it is: it covers the whole screen, under the bar, whatever the screen's frame.
void PLNXMovieViewController::keepPictureOnScreen()
{
    if (!m_movieView || !isViewLoaded())
        return;
    // Offsetting by minus the screen's origin puts the picture at the screen's top-left: with the
    // view at y 20, the picture's frame starts at y −20 and has the full screen size.
    const QPointF origin = view()->convertPointToView(QPointF(), nullptr);
    m_movieView->setFrame(QRectF(-origin, Screen::bounds().size()));
}

void PLNXMovieViewController::togglePlayOrPause()
{
    if (m_mediaPlayer->isPlaying())
        m_mediaPlayer->pause();
    else
        m_mediaPlayer->play();
}

void PLNXMovieViewController::position()
{
    // The slider's value is passed straight to the player as its position.
    m_mediaPlayer->setPosition(float(m_positionSlider->value()));
}

unsigned PLNXMovieViewController::engineVolumeForSliderValue(double value)
{
    // A slider value of 0.5 gives 100. Values that are zero, negative or NaN give 0, since
    // !(volume > 0) is true for NaN; values at or above the maximum give the maximum.
    float volume = float(value) * 200.0f;
    if (!(volume > 0))
        return 0;
    if (volume >= float(MediaPlayer::maximumVolume))
        return MediaPlayer::maximumVolume;
    return unsigned(volume);
}

void PLNXMovieViewController::volume()
{
    // Logs the engine's volume before the change, then the slider's new value.
    logFormat("_mediaPlayer.audio = %@", formatString("volume %d", int(m_mediaPlayer->audioVolume())));
    logFormat("self.volumeSlider = %@", formatString("slider %.2f", m_volumeSlider->value()));
    m_mediaPlayer->setAudioVolume(engineVolumeForSliderValue(m_volumeSlider->value()));
}

void PLNXMovieViewController::goForward()
{
    m_mediaPlayer->jumpForward();
}

void PLNXMovieViewController::goBackward()
{
    m_mediaPlayer->jumpBackward();
}

void PLNXMovieViewController::toggleHUDVisibility()
{
    setHudVisibility(!m_hudVisibility);
}

void PLNXMovieViewController::setHudVisibility(bool visible)
{
    // With the current value no animation block is opened, so the alphas and the status bar are
    // simply set again at once.
    const bool animates = visible != m_hudVisibility;
    if (animates) {
        View::beginAnimations(visible ? PLNXMovieViewControllerHUDFadeInAnimation : PLNXMovieViewControllerHUDFadeOutAnimation);
        std::weak_ptr<PLNXMovieViewController> weakSelf = std::static_pointer_cast<PLNXMovieViewController>(sharedController());
        // Fading in unhides the views as the animation starts, so the rise in alpha can be seen.
        View::setAnimationWillStartCallback([weakSelf](const std::string& animationID, const Value&) {
            auto self = weakSelf.lock();
            if (self && animationID == PLNXMovieViewControllerHUDFadeInAnimation) {
                self->m_HUDView->setHidden(false);
                self->m_topView->setHidden(false);
            }
        });
        // Fading out hides the views only if the animation finished, so a fade-out cut short
        // leaves them unhidden.
        View::setAnimationDidStopCallback([weakSelf](const std::string& animationID, bool finished, const Value&) {
            auto self = weakSelf.lock();
            if (self && finished && animationID == PLNXMovieViewControllerHUDFadeOutAnimation) {
                self->m_HUDView->setHidden(true);
                self->m_topView->setHidden(true);
            }
        });
    }
    const double alpha = visible ? 1.0 : 0.0;
    m_HUDView->setAlpha(alpha);
    m_topView->setAlpha(alpha);
    Application::shared().setStatusBarHidden(!visible, true);
    // Shown on its own, the screen takes the status bar's place while the bar is hidden, so
    // the picture fills the whole screen.
    if (!navigationController() && presentingViewController()) {
        // At once, not faded: the picture must not slide while the screen's frame changes.
        View::performWithoutAnimation([this] {
            // The application frame changes with the status bar, so the screen follows the bar's
            // new state at once, then the picture and top bar are placed again for the new frame.
            view()->setFrame(Screen::applicationFrame());
            keepPictureOnScreen();
            placeTopBarBelowStatusBar();
        });
    }
    // Stored only after the work above, because animates was computed from the old value.
    m_hudVisibility = visible;
    if (animates)
        View::commitAnimations();
}

void PLNXMovieViewController::dismiss()
{
    // A pushed screen is popped with the same animation it was pushed with.
    if (auto navigation = navigationController()) {
        navigation->popViewControllerAnimated(m_wasPushedAnimated);
        return;
    }
    auto presenter = presentingViewController();
    // Without a presenting screen, the parent is asked to dismiss instead; with neither, nothing
    // happens.
    if (!presenter)
        presenter = parentViewController();
    if (presenter)
        presenter->dismissModalViewControllerAnimated(true);
}

void PLNXMovieViewController::showTime(float position, const MediaTime& remainingTime)
{
    // A thumb under the finger stays where the finger puts it.
    if (!m_positionSlider->isTracking())
        m_positionSlider->setValue(position);
    m_remainingTimeLabel->setTitle(remainingTime.stringValue());
}

void PLNXMovieViewController::showState(MediaPlayerState state)
{
    m_playOrPauseButton->setImage(Image::named(state == MediaPlayerState::Paused ? kPlayImage : kPauseImage),
        ControlStateNormal);
    // The device may sleep in every state except Playing.
    Application::shared().setIdleTimerDisabled(state == MediaPlayerState::Playing);
}

void PLNXMovieViewController::mediaPlayerTimeChanged(MediaPlayer& player)
{
    showTime(player.position(), player.remainingTime());
}

void PLNXMovieViewController::mediaPlayerStateChanged(MediaPlayer& player)
{
    showState(player.state());
}

void PLNXMovieViewController::alertViewClickedButtonAtIndex(AlertView&, int buttonIndex)
{
    // Button 0 closes the screen; any other button resumes playback.
    if (buttonIndex == 0)
        dismiss();
    else
        m_mediaPlayer->play();
}
