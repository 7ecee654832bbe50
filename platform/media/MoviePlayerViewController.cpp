#include "platform/media/MoviePlayerViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"

MoviePlayerViewController::MoviePlayerViewController(std::string contentURL)
    : m_contentURL(std::move(contentURL))
{
}

MoviePlayerViewController::~MoviePlayerViewController() = default;

void MoviePlayerViewController::loadView()
{
    ViewController::loadView();
    auto root = view();
    root->setBackgroundColor(Qt::black);
    m_movieView = std::make_shared<View>(root->bounds());
    m_movieView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    root->addSubview(m_movieView);

    std::weak_ptr<MoviePlayerViewController> weakSelf = std::static_pointer_cast<MoviePlayerViewController>(sharedController());
    auto run = [weakSelf](void (MoviePlayerViewController::*action)()) {
        return [weakSelf, action](BarButtonItem&) {
            if (auto self = weakSelf.lock())
                ((*self).*action)();
        };
    };
    m_controlBar = std::make_shared<Toolbar>(QRectF(0, 0, root->bounds().width(), Toolbar::barHeight));
    m_controlBar->setBarStyle(BarStyle::BlackTranslucent);
    m_controlBar->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleBottomMargin);
    m_doneButtonItem = std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, run(&MoviePlayerViewController::done));
    m_timeItem = std::make_shared<BarButtonItem>(MediaTime::none().stringValue(), BarButtonItemStyle::Plain);
    root->addSubview(m_controlBar);

    m_player = MediaPlayer::create();
    m_player->setDelegate(std::weak_ptr<MediaPlayerDelegate>(std::static_pointer_cast<MoviePlayerViewController>(sharedController())));
    m_player->setDrawable(m_movieView);
    updateControlBar();
}

void MoviePlayerViewController::updateControlBar()
{
    std::weak_ptr<MoviePlayerViewController> weakSelf = std::static_pointer_cast<MoviePlayerViewController>(sharedController());
    m_playPauseButtonItem = std::make_shared<BarButtonItem>(
        m_player->isPlaying() ? BarButtonSystemItem::Pause : BarButtonSystemItem::Play, [weakSelf](BarButtonItem&) {
            if (auto self = weakSelf.lock())
                self->togglePlayPause();
        });
    auto space = [] { return std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace); };
    m_controlBar->setItems({ m_doneButtonItem, space(), m_playPauseButtonItem, space(), m_timeItem });
}

void MoviePlayerViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    m_player->setMedia(m_contentURL);
    m_player->play();
}

void MoviePlayerViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    m_player->stop();
    Application::shared().setIdleTimerDisabled(false);
}

void MoviePlayerViewController::done()
{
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

void MoviePlayerViewController::mediaPlayerTimeChanged(MediaPlayer& player)
{
    m_timeItem->setTitle(player.time().stringValue());
}

void MoviePlayerViewController::mediaPlayerStateChanged(MediaPlayer& player)
{
    Application::shared().setIdleTimerDisabled(player.state() == MediaPlayerState::Playing);
    updateControlBar();
}
