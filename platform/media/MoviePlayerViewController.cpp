/*
 * Builds the movie screen's views in loadView, wires their taps and slider events back to the
 * controller through weak references, and takes the media player's reports as its delegate.
 * loadView must run before anything else, since the bars, labels and player are all created there;
 * viewWillAppear then hands the address to the player and plays it. Time reports move the slider
 * and the labels unless m_scrubbing is set. positionSliderMoved sets it while the thumb is
 * tracked, and release or cancel clears it. State reports rebuild the play/pause item and keep the
 * idle timer off while playing.
 */
#include "platform/media/MoviePlayerViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

namespace {

// Wide enough for "-1:00:00" in the labels' font.
constexpr double kTimeLabelWidth = 50;
// Space between each time label and the slider, on both sides.
constexpr double kTimeLabelGap = 4;
// The toolbar's own margin and gap between items, which the position bar keeps too.
constexpr double kBarMargin = 6;
constexpr double kBarItemGap = 10;

// Makes one of the two time labels. It starts with the no-value text, so the bar reads "--:--"
// until the first time report.
std::shared_ptr<Label> timeLabel(const QRectF& frame, TextAlignment alignment)
{
    auto label = std::make_shared<Label>(frame);
    label->setFont(Font::boldSystemFont(12));
    label->setTextColor(Qt::white);
    label->setTextAlignment(alignment);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setText(MediaTime::none().stringValue());
    return label;
}

}

// Only stores the address; the views and the player are made in loadView.
MoviePlayerViewController::MoviePlayerViewController(std::string contentURL)
    : m_contentURL(std::move(contentURL))
{
    // The picture lies under where the status bar would be: the bar is hidden while the movie
    // shows, and the screen is the whole screen, 480 x 320 when turned.
    setWantsFullScreenLayout(true);
}

MoviePlayerViewController::~MoviePlayerViewController() = default;

void MoviePlayerViewController::loadView()
{
    ViewController::loadView();
    auto root = view();
    root->setBackgroundColor(Qt::black);
    const QRectF bounds = root->bounds();
    m_movieView = std::make_shared<View>(bounds);
    m_movieView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    root->addSubview(m_movieView);

    // The callbacks hold only a weak reference, so the views the controller owns do not keep it
    // alive through them. A tap that arrives after the controller is gone does nothing.
    std::weak_ptr<MoviePlayerViewController> weakSelf = std::static_pointer_cast<MoviePlayerViewController>(sharedController());
    m_movieView->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weakSelf](GestureRecognizer&) {
        if (auto self = weakSelf.lock())
            self->setControlsHidden(!self->areControlsHidden());
    }));

    // The top bar spans the width and stays at the top with its height when the screen turns
    // (flexible bottom margin).
    m_controlBar = std::make_shared<Toolbar>(QRectF(0, 0, bounds.width(), Toolbar::barHeight));
    m_controlBar->setBarStyle(BarStyle::BlackTranslucent);
    m_controlBar->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleBottomMargin);
    m_doneButtonItem = std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, [weakSelf](BarButtonItem&) {
        if (auto self = weakSelf.lock())
            self->done();
    });
    m_controlBar->setItems({ m_doneButtonItem, std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace) });
    root->addSubview(m_controlBar);
    // The position bar takes the rest of the top bar beside "Done", and its width follows the
    // screen's when the device turns.
    const double doneWidth = m_controlBar->viewForItem(m_doneButtonItem.get())->sizeThatFits(QSizeF()).width();
    // For example, a 480-point width and a 50-point "Done" put the position bar at 6 + 50 + 10 =
    // 66, and it is 480 - 66 - 6 = 408 wide.
    const double left = kBarMargin + doneWidth + kBarItemGap;
    // The max keeps the width from going negative when the view is narrower than the margins and
    // the button.
    buildPositionBar(QRectF(left, 0, std::max(0.0, bounds.width() - left - kBarMargin), Toolbar::barHeight));
    // The position bar is added to the toolbar, not to the root, so it hides and shows with the
    // top bar.
    m_controlBar->addSubview(m_positionBar);

    // The bottom bar keeps to the bottom edge when the height changes (flexible top margin).
    m_playbackBar = std::make_shared<Toolbar>(QRectF(0, bounds.height() - Toolbar::barHeight, bounds.width(), Toolbar::barHeight));
    m_playbackBar->setBarStyle(BarStyle::BlackTranslucent);
    m_playbackBar->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
    root->addSubview(m_playbackBar);

    // The player is made after the movie view exists so it can draw into it. The delegate is
    // handed over as a weak pointer to this controller.
    m_player = MediaPlayer::create();
    m_player->setDelegate(std::weak_ptr<MediaPlayerDelegate>(std::static_pointer_cast<MoviePlayerViewController>(sharedController())));
    m_player->setDrawable(m_movieView);
    // Gives the bottom bar its first play/pause item from the player's current state.
    updatePlaybackBar();
}

// Places the elapsed label at the left, the slider between, and the remaining label at the right.
// The labels keep their width and stick to their edges while the slider stretches. With a 408-wide
// bar, the slider starts at 54 and is 408 - 108 = 300 wide.
void MoviePlayerViewController::buildPositionBar(const QRectF& frame)
{
    m_positionBar = std::make_shared<View>(frame);
    m_positionBar->setAutoresizingMask(AutoresizingFlexibleWidth);
    const double width = frame.width();
    const double height = frame.height();

    m_elapsedTimeLabel = timeLabel(QRectF(0, 0, kTimeLabelWidth, height), TextAlignment::Right);
    m_elapsedTimeLabel->setAutoresizingMask(AutoresizingFlexibleRightMargin);
    m_remainingTimeLabel = timeLabel(QRectF(width - kTimeLabelWidth, 0, kTimeLabelWidth, height), TextAlignment::Left);
    m_remainingTimeLabel->setAutoresizingMask(AutoresizingFlexibleLeftMargin);

    const double sliderLeft = kTimeLabelWidth + kTimeLabelGap;
    m_positionSlider = std::make_shared<Slider>(QRectF(sliderLeft, (height - Slider::defaultHeight) / 2,
        std::max(0.0, width - 2 * sliderLeft), Slider::defaultHeight));
    m_positionSlider->setAutoresizingMask(AutoresizingFlexibleWidth);
    std::weak_ptr<MoviePlayerViewController> weakSelf = std::static_pointer_cast<MoviePlayerViewController>(sharedController());
    // positionSliderMoved itself ignores changes made while the thumb is not being tracked.
    m_positionSlider->addTarget(ControlEventValueChanged, [weakSelf](Control&) {
        if (auto self = weakSelf.lock())
            self->positionSliderMoved();
    });
    // Lifting the finger inside or outside the slider both end the drag and seek.
    m_positionSlider->addTarget(ControlEventTouchUpInside | ControlEventTouchUpOutside, [weakSelf](Control&) {
        if (auto self = weakSelf.lock())
            self->positionSliderReleased();
    });
    // A cancelled touch ends scrubbing without seeking, so the next time report moves the thumb
    // back to the player's position.
    m_positionSlider->addTarget(ControlEventTouchCancel, [weakSelf](Control&) {
        if (auto self = weakSelf.lock())
            self->m_scrubbing = false;
    });

    for (const std::shared_ptr<View>& part :
        std::initializer_list<std::shared_ptr<View>> { m_elapsedTimeLabel, m_positionSlider, m_remainingTimeLabel })
        m_positionBar->addSubview(part);
}

// Replaces the play/pause item rather than changing it, choosing Pause while the player plays and
// Play otherwise. The flexible spaces on both sides centre it.
void MoviePlayerViewController::updatePlaybackBar()
{
    std::weak_ptr<MoviePlayerViewController> weakSelf = std::static_pointer_cast<MoviePlayerViewController>(sharedController());
    m_playPauseButtonItem = std::make_shared<BarButtonItem>(
        m_player->isPlaying() ? BarButtonSystemItem::Pause : BarButtonSystemItem::Play, [weakSelf](BarButtonItem&) {
            if (auto self = weakSelf.lock())
                self->togglePlayPause();
        });
    auto space = [] { return std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace); };
    m_playbackBar->setItems({ space(), m_playPauseButtonItem, space() });
}

void MoviePlayerViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    auto& application = Application::shared();
    // The status bar's state is saved before hiding it, so viewWillDisappear can put it back as it
    // was.
    m_statusBarWasHidden = application.isStatusBarHidden();
    application.setStatusBarHidden(true, animated);
    // The media is set on every appearance and then played.
    m_player->setMedia(m_contentURL);
    m_player->play();
}

void MoviePlayerViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    m_player->stop();
    auto& application = Application::shared();
    // Lets the device sleep again, undoing the idle-timer lock that mediaPlayerStateChanged sets
    // while playing.
    application.setIdleTimerDisabled(false);
    application.setStatusBarHidden(m_statusBarWasHidden, animated);
}

void MoviePlayerViewController::done()
{
    // Does nothing when no controller presented this one.
    if (auto presenter = presentingViewController())
        presenter->dismissModalViewControllerAnimated(true);
}

void MoviePlayerViewController::togglePlayPause()
{
    if (m_player->isPlaying())
        m_player->pause();
    else
        m_player->play();
}

void MoviePlayerViewController::setControlsHidden(bool hidden)
{
    // The flag is stored even before the view loads, so areControlsHidden answers; the bars are
    // only touched once they exist.
    m_controlsHidden = hidden;
    if (!isViewLoaded())
        return;
    m_controlBar->setHidden(hidden);
    m_playbackBar->setHidden(hidden);
}

// Remaining time is zero or negative, so the length is elapsed minus remaining. For example, 30000
// elapsed and -90000 remaining give 120000 ms. The result is empty until both are known.
std::optional<int64_t> MoviePlayerViewController::knownLength() const
{
    const MediaTime elapsed = m_player->time();
    const MediaTime remaining = m_player->remainingTime();
    if (!elapsed.hasValue() || !remaining.hasValue())
        return std::nullopt;
    return elapsed.milliseconds() - remaining.milliseconds();
}

void MoviePlayerViewController::positionSliderMoved()
{
    // Only a drag by the finger counts. A change while the thumb is not tracked leaves scrubbing
    // off.
    if (!m_positionSlider->isTracking())
        return;
    m_scrubbing = true;
    if (auto length = knownLength()) {
        // The slider value, clamped to 0 to 1, is a fraction of the length. 0.25 of 120000 ms
        // shows 30000 elapsed and -90000 remaining. With no known length, the labels keep their
        // last times.
        const auto elapsed = int64_t(std::llround(std::clamp(m_positionSlider->value(), 0.0, 1.0) * double(*length)));
        showTimes(MediaTime(elapsed), MediaTime(elapsed - *length));
    }
}

void MoviePlayerViewController::positionSliderReleased()
{
    // Without a drag there is nothing to seek to.
    if (!m_scrubbing)
        return;
    m_scrubbing = false;
    // Seeks by the slider's fraction, the same 0 to 1 scale that time reports set on it from
    // player.position().
    m_player->setPosition(float(m_positionSlider->value()));
}

void MoviePlayerViewController::showTimes(const MediaTime& elapsed, const MediaTime& remaining)
{
    m_elapsedTimeLabel->setText(elapsed.stringValue());
    m_remainingTimeLabel->setText(remaining.stringValue());
}

void MoviePlayerViewController::mediaPlayerTimeChanged(MediaPlayer& player)
{
    // While the finger holds the thumb, reports would pull it and the times back from where the
    // user put them.
    if (m_scrubbing)
        return;
    m_positionSlider->setValue(player.position());
    showTimes(player.time(), player.remainingTime());
}

void MoviePlayerViewController::mediaPlayerStateChanged(MediaPlayer& player)
{
    // Keeps the screen from dimming only while the movie plays.
    Application::shared().setIdleTimerDisabled(player.state() == MediaPlayerState::Playing);
    // Rebuilds the play/pause item so its symbol matches the new state.
    updatePlaybackBar();
}
