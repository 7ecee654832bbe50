/*
 * Runs a paging photo browser in which a photo source feeds pages to a JXScrollView through the
 * data-source methods, while the centre index and centre photo are the state that every other
 * method reads. The centre moves through moveToPhotoAtIndex, which is called from scroll
 * callbacks, from a thumbnail choice and from model changes. updatePhotoView then centres the
 * scroll view, loads previews and the full centre picture, either at once or after a timer, and
 * updates the title and buttons. loadView builds the views and viewDidUnload drops them, so most
 * methods first check the scroll view and toolbar for null. Timers and button handlers hold only a
 * weak reference and do nothing once the controller is gone.
 */
#include "Classes/PhotoViewer/JXPhotoViewController.h"

#include "platform/core/LocalizedStrings.h"
#include "platform/core/StringFormat.h"
#include "platform/core/Timer.h"
#include "platform/media/ImageRequestQueue.h"
#include "platform/media/ThumbsViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toolbar.h"

#include <climits>

JXPhotoViewController::JXPhotoViewController()
{
    // Screens pushed over this one show a back button titled "Photo"; the bottom bar is hidden
    // while this screen is on the stack.
    navigationItem()->setBackBarButtonItem(
        std::make_shared<BarButtonItem>(localizedString("Photo"), BarButtonItemStyle::Plain));
    setHidesBottomBarWhenPushed(true);
    // The pictures lie under the status bar and the translucent bars, which come and go.
    setWantsFullScreenLayout(true);
    // This image goes to every new page and to the status view as their default picture.
    m_defaultImage = Image::named("photoDefault.png");
}

// Detaches from the thumbnail grid, which may outlive this controller, and stops both timers so
// that neither fires after destruction.
JXPhotoViewController::~JXPhotoViewController()
{
    if (m_thumbsController)
        m_thumbsController->setDelegate({});
    if (m_slideshowTimer)
        m_slideshowTimer->invalidate();
    if (m_loadTimer)
        m_loadTimer->invalidate();
}

std::shared_ptr<JXPhotoViewController> JXPhotoViewController::initWithPhoto(const std::shared_ptr<PhotoItem>& photo)
{
    // setCenterPhoto takes the source and the index from the photo itself, so the browser opens on
    // that photo within its own set.
    auto controller = std::make_shared<JXPhotoViewController>();
    controller->setCenterPhoto(photo);
    return controller;
}

std::shared_ptr<JXPhotoViewController> JXPhotoViewController::initWithPhotoSource(const std::shared_ptr<PhotoSource>& source)
{
    auto controller = std::make_shared<JXPhotoViewController>();
    controller->setPhotoSource(source);
    return controller;
}

// Works only once the controller is owned by a shared_ptr, which both factory functions arrange
// before any use.
std::weak_ptr<JXPhotoViewController> JXPhotoViewController::weakSelf()
{
    return std::static_pointer_cast<JXPhotoViewController>(shared_from_this());
}

// The centre photo.

void JXPhotoViewController::setPhotoSource(const std::shared_ptr<PhotoSource>& source)
{
    // Setting the same source again does nothing, so the current centre index is not reset to 0.
    if (source == m_photoSource)
        return;
    m_photoSource = source;
    // The centre moves to the first photo before setModel, so model callbacks already see index 0
    // of the new source.
    moveToPhotoAtIndex(0, false);
    setModel(source);
}

void JXPhotoViewController::setCenterPhoto(const std::shared_ptr<PhotoItem>& photo)
{
    // A null photo, or the photo already at the centre, changes nothing.
    if (!photo || photo == m_centerPhoto)
        return;
    auto source = photo->photoSource();
    // With the same source, only the centre moves and the screen refreshes; a different or null
    // source is adopted as the new model instead.
    if (source && source == m_photoSource) {
        moveToPhotoAtIndex(photo->index(), false);
        refresh();
    } else {
        m_photoSource = source;
        moveToPhotoAtIndex(photo->index(), false);
        setModel(source);
    }
}

// Sets the index, the photo and the delay flag together; the next loadImages reads the flag.
// didMoveToPhoto is called only when the photo object actually changes.
void JXPhotoViewController::moveToPhotoAtIndex(int index, bool withDelay)
{
    auto previous = m_centerPhoto;
    // An index of INT_MAX is stored as 0.
    m_centerPhotoIndex = index == INT_MAX ? 0 : index;
    m_centerPhoto = m_photoSource ? m_photoSource->photoAtIndex(m_centerPhotoIndex) : nullptr;
    m_delayLoad = withDelay;
    if (m_centerPhoto != previous)
        didMoveToPhoto(m_centerPhoto, previous);
}

// Keeps the index if it is still in range; otherwise clamps it to the last photo. For example,
// index 5 with 3 photos becomes 2, and 0 photos gives -1.
void JXPhotoViewController::moveToNextValidPhoto()
{
    const int count = m_photoSource ? m_photoSource->numberOfPhotos() : 0;
    if (m_centerPhotoIndex < count)
        moveToPhotoAtIndex(m_centerPhotoIndex, false);
    else
        moveToPhotoAtIndex(count - 1, false);
}

// The scroll view is centred first, so the visible pages that loadImages walks are those around
// the new centre.
void JXPhotoViewController::updatePhotoView()
{
    if (m_scrollView)
        m_scrollView->setCenterPageIndex(m_centerPhotoIndex);
    loadImages();
    updateChrome();
}

// Returns the first toolbar item with a matching tag, or null when there is no toolbar or no
// match.
std::shared_ptr<BarButtonItem> JXPhotoViewController::toolbarItemWithTag(int tag) const
{
    if (!m_toolbar)
        return nullptr;
    for (const auto& item : m_toolbar->items())
        if (item->tag() == tag)
            return item;
    return nullptr;
}

void JXPhotoViewController::updateChrome()
{
    const int count = m_photoSource ? m_photoSource->numberOfPhotos() : 0;
    // With 0 or 1 photos the title is the source's own title (empty without a source); otherwise
    // it is 1-based, so index 2 of 5 reads "3 of 5".
    if (count < 2)
        setTitle(m_photoSource ? m_photoSource->title() : std::string {});
    else
        setTitle(formatString(localizedString("%d of %d"), m_centerPhotoIndex + 1, count));
    navigationItem()->setRightBarButtonItem(nullptr);
    if (auto playPause = toolbarItemWithTag(kPlayPauseTag))
        playPause->setEnabled(count > 1);
    if (m_previousButton)
        m_previousButton->setEnabled(m_centerPhotoIndex > 0);
    if (m_nextButton)
        m_nextButton->setEnabled(m_centerPhotoIndex >= 0 && m_centerPhotoIndex < count - 1);
}

// The thumbnail grid.

std::optional<std::string> JXPhotoViewController::URLForThumbnails() const
{
    // Yields an empty optional when there is no source.
    return m_photoSource ? m_photoSource->URLValueForThumbnails() : std::nullopt;
}

std::shared_ptr<ThumbsViewController> JXPhotoViewController::createThumbsViewController()
{
    // The grid gets only a weak delegate reference, so it does not keep this controller alive.
    return std::make_shared<ThumbsViewController>(std::weak_ptr<ThumbsViewControllerDelegate>(weakSelf()));
}

void JXPhotoViewController::showThumbnails()
{
    const auto url = URLForThumbnails();
    // When the source supplies its own address, the application opens that address and no grid is
    // pushed.
    if (url) {
        Application::shared().openURL(*url);
        return;
    }
    // A single grid controller is created on first use and reused; it is pointed at the current
    // source each time.
    if (!m_thumbsController)
        m_thumbsController = createThumbsViewController();
    m_thumbsController->setPhotoSource(m_photoSource);
    if (auto navigation = navigationController())
        navigation->pushViewController(m_thumbsController, true);
}

std::shared_ptr<BarButtonItem> JXPhotoViewController::thumbnailsButtonItem()
{
    auto weak = weakSelf();
    // Each call builds a new item; its handler reaches the controller only through a weak
    // reference.
    return std::make_shared<BarButtonItem>(localizedString("See All"), BarButtonItemStyle::Bordered, [weak](BarButtonItem&) {
        if (auto self = weak.lock())
            self->showThumbnails();
    });
}

void JXPhotoViewController::thumbsViewControllerDidSelectPhoto(ThumbsViewController&, const std::shared_ptr<PhotoItem>& photo)
{
    auto protector = sharedController();
    setCenterPhoto(photo);
    auto navigation = navigationController();
    // The grid is popped only if it is topmost, so a selection made while another screen is on top
    // pops nothing.
    if (navigation && navigation->topViewController() == m_thumbsController)
        navigation->popViewControllerAnimated(true);
}

void JXPhotoViewController::updateAfterDelete()
{
    // Stops any slideshow, clamps the index to the shrunken set and reloads the pages, so the
    // removed photo's page goes and the title and buttons match the new count.
    pauseAction();
    moveToNextValidPhoto();
    if (m_scrollView)
        m_scrollView->reloadData();
    refresh();
    updateChrome();
}

// Toolbar actions and the slideshow.

void JXPhotoViewController::displayAction(BarButtonItem&) { }

// displayAction and deleteAction do nothing here; as virtuals they are left for a subclass to
// fill.
void JXPhotoViewController::deleteAction(BarButtonItem&) { }

void JXPhotoViewController::replacePlayPauseItem(bool playing)
{
    if (!m_toolbar)
        return;
    // Each item tagged kPlayPauseTag is replaced by a fresh Pause or Play item that keeps its tag
    // and enabled state; the edited list is then set back on the toolbar.
    auto items = m_toolbar->items();
    for (auto& item : items) {
        if (item->tag() != kPlayPauseTag)
            continue;
        auto weak = weakSelf();
        auto replacement = playing ? std::make_shared<BarButtonItem>(BarButtonSystemItem::Pause,
                                         [weak](BarButtonItem&) {
                                             if (auto self = weak.lock())
                                                 self->pauseAction();
                                         })
                                   : std::make_shared<BarButtonItem>(BarButtonSystemItem::Play, [weak](BarButtonItem&) {
                                         if (auto self = weak.lock())
                                             self->playAction();
                                     });
        replacement->setTag(kPlayPauseTag);
        replacement->setEnabled(item->isEnabled());
        item = replacement;
    }
    m_toolbar->setItems(items);
}

void JXPhotoViewController::startSlideshow(double interval)
{
    auto weak = weakSelf();
    // A repeating timer; each tick calls slideshowTimer while the controller still exists.
    m_slideshowTimer = Timer::scheduled(interval, true, [weak](Timer&) {
        if (auto self = weak.lock())
            self->slideshowTimer();
    });
}

void JXPhotoViewController::playAction()
{
    // A running slideshow ignores play; otherwise the icon turns to Pause and the slideshow ticks
    // every kSlideshowInterval, 2 seconds.
    if (m_slideshowTimer)
        return;
    replacePlayPauseItem(true);
    startSlideshow(kSlideshowInterval);
}

void JXPhotoViewController::pauseAction()
{
    // Does nothing when no slideshow runs, so navigation and disappearance can call it freely; a
    // null timer is what isSlideshowRunning reports as stopped.
    if (!m_slideshowTimer)
        return;
    replacePlayPauseItem(false);
    m_slideshowTimer->invalidate();
    m_slideshowTimer.reset();
}

void JXPhotoViewController::slideshowTimer()
{
    if (!m_scrollView || !m_photoSource)
        return;
    // Wraps around: with 5 photos, the tick at index 4 goes back to page 0.
    if (m_centerPhotoIndex >= m_photoSource->numberOfPhotos() - 1)
        m_scrollView->setCenterPageIndex(0);
    else
        m_scrollView->setCenterPageIndex(m_centerPhotoIndex + 1);
}

void JXPhotoViewController::nextAction()
{
    // A manual step stops the slideshow, and no wrap happens at the last photo.
    pauseAction();
    if (m_scrollView && m_photoSource && m_centerPhotoIndex < m_photoSource->numberOfPhotos() - 1)
        m_scrollView->setCenterPageIndex(m_centerPhotoIndex + 1);
}

void JXPhotoViewController::previousAction()
{
    pauseAction();
    if (m_scrollView && m_centerPhotoIndex > 0)
        m_scrollView->setCenterPageIndex(m_centerPhotoIndex - 1);
}

// Chrome.

bool JXPhotoViewController::isShowingChrome() const
{
    // Chrome counts as shown unless a navigation bar exists with alpha 0, so a screen outside a
    // navigation controller always reports true.
    auto navigation = navigationController();
    auto bar = navigation ? navigation->navigationBar() : nullptr;
    return !(bar && bar->alpha() == 0);
}

void JXPhotoViewController::showCaptions(bool show)
{
    if (!m_scrollView)
        return;
    // Only pages that are PhotoViews take part; other visible pages are left alone.
    for (auto& [index, page] : m_scrollView->visiblePages())
        if (auto photoView = std::dynamic_pointer_cast<PhotoView>(page))
            photoView->setHidesCaption(!show);
}

void JXPhotoViewController::bars(bool shown)
{
    // Actually hides or shows the navigation bar, as opposed to the alpha fades in showBars.
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(!shown);
}

void JXPhotoViewController::showBars(bool show, bool animated)
{
    // The status bar and the navigation bar's alpha follow at once, or within a 0.3-second
    // animation.
    Application::shared().setStatusBarHidden(!show, animated);
    auto navigation = navigationController();
    if (auto bar = navigation ? navigation->navigationBar() : nullptr) {
        if (animated)
            View::animateWithDuration(kChromeAnimationDuration, [bar, show] { bar->setAlpha(show ? 1 : 0); });
        else
            bar->setAlpha(show ? 1 : 0);
    }
    const double target = show ? 1.0 : 0.0;
    // When the toolbar is missing or already at its target alpha, the method returns here, so bars
    // and showCaptions run only alongside a toolbar change.
    if (!m_toolbar || m_toolbar->alpha() == target)
        return;
    auto toolbar = m_toolbar;
    if (animated) {
        auto weak = weakSelf();
        // When animated, the navigation bar is hidden or shown only after the toolbar fade
        // completes, while captions change immediately.
        View::animateWithDuration(kChromeAnimationDuration, [toolbar, target] { toolbar->setAlpha(target); },
            [weak, show](bool) {
                if (auto self = weak.lock())
                    self->bars(show);
            });
        showCaptions(show);
        return;
    }
    bars(show);
    showCaptions(show);
    toolbar->setAlpha(target);
}

// Loading pictures.

std::shared_ptr<PhotoView> JXPhotoViewController::centerPhotoView() const
{
    // Null when there is no scroll view or the centre page is not a PhotoView.
    return m_scrollView ? std::dynamic_pointer_cast<PhotoView>(m_scrollView->centerPage()) : nullptr;
}

void JXPhotoViewController::loadImages()
{
    if (!m_scrollView)
        return;
    auto pages = m_scrollView->visiblePages();
    for (auto& [index, page] : pages) {
        auto photoView = std::dynamic_pointer_cast<PhotoView>(page);
        if (!photoView)
            continue;
        // Neighbours get their preview now, so that the next page slides in with a picture.
        // The centre page asks for one only when its full picture waits for the delay.
        photoView->loadPreview(index != m_centerPhotoIndex || m_delayLoad);
    }
    // The flag is cleared, so only the first load after a paging move waits the 0.5-second
    // kLongLoadDelay; other loads fetch the full centre picture at once.
    if (m_delayLoad) {
        m_delayLoad = false;
        startImageLoadTimer(kLongLoadDelay);
    } else if (auto center = centerPhotoView()) {
        center->loadImage();
    }
}

void JXPhotoViewController::startImageLoadTimer(double seconds)
{
    // Any pending load is cancelled first, so at most one delayed load is waiting at a time.
    cancelImageLoadTimer();
    auto weak = weakSelf();
    m_loadTimer = Timer::singleShot(seconds, [weak] {
        if (auto self = weak.lock())
            self->loadImageDelayed();
    });
}

void JXPhotoViewController::cancelImageLoadTimer()
{
    if (m_loadTimer)
        m_loadTimer->invalidate();
    m_loadTimer.reset();
}

void JXPhotoViewController::loadImageDelayed()
{
    // Clearing the pointer first makes isImageLoadTimerPending false once the timer has fired.
    m_loadTimer.reset();
    if (auto center = centerPhotoView())
        center->loadImage();
}

// Status display.

std::shared_ptr<PhotoView> JXPhotoViewController::statusView()
{
    // Created lazily over the scroll view's frame inside the inner view; it stays null before
    // loadView and after viewDidUnload.
    if (!m_photoStatusView && m_innerView && m_scrollView) {
        m_photoStatusView = std::make_shared<PhotoView>(m_scrollView->frame());
        m_photoStatusView->setDefaultImage(m_defaultImage);
        m_photoStatusView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        m_innerView->addSubview(m_photoStatusView);
    }
    return m_photoStatusView;
}

void JXPhotoViewController::showProgress(float progress)
{
    // Shown only while the screen is loaded and appearing, the progress is non-negative and the
    // scroll view has no centre page; any other case, including the -1 from showLoading(false),
    // hides it.
    if (isViewLoaded() && isAppearing() && progress >= 0 && m_scrollView && !m_scrollView->centerPage()) {
        if (auto status = statusView()) {
            status->showProgress(progress);
            status->setHidden(false);
        }
    } else if (m_photoStatusView) {
        m_photoStatusView->setHidden(true);
    }
}

void JXPhotoViewController::showStatus(const std::string& text)
{
    // The text is stored even when it is not shown, so showPhoto can put it on pages that have no
    // photo.
    m_statusText = text;
    if (isViewLoaded() && isAppearing() && !text.empty() && m_scrollView && !m_scrollView->centerPage()) {
        if (auto status = statusView()) {
            status->showStatus(text);
            status->setHidden(false);
        }
    } else if (m_photoStatusView) {
        m_photoStatusView->setHidden(true);
    }
}

void JXPhotoViewController::showActivity(const std::string& text)
{
    if (!m_innerView || !m_scrollView)
        return;
    // Non-empty text lays a translucent label, tagged 96, over the scroll view and locks paging;
    // empty text removes the view found by that tag and unlocks paging.
    if (!text.empty()) {
        auto label = std::make_shared<Label>(m_scrollView->frame());
        label->setTag(kActivityLabelTag);
        label->setText(text);
        label->setTextColor(Qt::white);
        label->setTextAlignment(TextAlignment::Center);
        label->setBackgroundColor(QColor(0, 0, 0, 160));
        m_innerView->addSubview(label);
        m_scrollView->setScrollEnabled(false);
    } else {
        if (auto label = m_innerView->viewWithTag(kActivityLabelTag))
            label->removeFromSuperview();
        m_scrollView->setScrollEnabled(true);
    }
}

void JXPhotoViewController::showPhoto(const std::shared_ptr<PhotoItem>& photo, PhotoView& inView)
{
    inView.setPhoto(photo);
    // A page with no photo shows the latest status text, such as an error or the empty-set
    // message.
    if (!photo && !m_statusText.empty())
        inView.showStatus(m_statusText);
}

void JXPhotoViewController::updateVisiblePhotoViews()
{
    if (!m_scrollView || !m_photoSource)
        return;
    // Each visible page is given the photo the source now holds at its index, after a load.
    for (auto& [index, page] : m_scrollView->visiblePages())
        if (auto photoView = std::dynamic_pointer_cast<PhotoView>(page))
            showPhoto(m_photoSource->photoAtIndex(index), *photoView);
}

void JXPhotoViewController::resetVisiblePhotoViews()
{
    if (!m_scrollView)
        return;
    // Pages that are not loading get -1, the same negative progress value that showLoading(false)
    // uses to hide a progress display.
    for (auto& [index, page] : m_scrollView->visiblePages())
        if (auto photoView = std::dynamic_pointer_cast<PhotoView>(page); photoView && !photoView->isLoading())
            photoView->showProgress(-1);
}

// A subclass can return its own PhotoView type; this is called only when the scroll view has no
// reusable page.
std::shared_ptr<PhotoView> JXPhotoViewController::createPhotoView() { return std::make_shared<PhotoView>(); }

// The screen.

void JXPhotoViewController::loadView()
{
    // The inner view holds the scroll view and the toolbar, and later the status view and activity
    // label, so all of these sit above the black root.
    const QRectF screen = Screen::bounds();
    auto root = std::make_shared<View>(screen);
    root->setBackgroundColor(Qt::black);
    setView(root);

    m_innerView = std::make_shared<View>(screen);
    m_innerView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    root->addSubview(m_innerView);

    m_scrollView = std::make_shared<JXScrollView>(screen);
    auto self = std::static_pointer_cast<JXPhotoViewController>(shared_from_this());
    // The scroll view holds weak references to this controller as delegate and data source.
    m_scrollView->setDelegate(std::weak_ptr<JXScrollViewDelegate>(self));
    m_scrollView->setDataSource(std::weak_ptr<JXScrollViewDataSource>(self));
    m_scrollView->setRotateEnabled(false);
    m_scrollView->setBackgroundColor(Qt::black);
    m_scrollView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_innerView->addSubview(m_scrollView);

    auto weak = weakSelf();
    // Turns a member function pointer into a button handler that runs only while the controller is
    // alive; used for next, previous and play.
    auto call = [weak](void (JXPhotoViewController::*action)()) {
        return [weak, action](BarButtonItem&) {
            if (auto controller = weak.lock())
                ((*controller).*action)();
        };
    };
    m_nextButton = std::make_shared<BarButtonItem>(Image::named("nextIcon.png"), BarButtonItemStyle::Plain,
        call(&JXPhotoViewController::nextAction));
    m_previousButton = std::make_shared<BarButtonItem>(Image::named("previousIcon.png"), BarButtonItemStyle::Plain,
        call(&JXPhotoViewController::previousAction));
    auto play = std::make_shared<BarButtonItem>(BarButtonSystemItem::Play, call(&JXPhotoViewController::playAction));
    play->setTag(kPlayPauseTag);
    auto space = [] { return std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace); };
    // Action and trash receive the pressed item, so each gets its own handler instead of using
    // call.
    auto action = std::make_shared<BarButtonItem>(BarButtonSystemItem::Action, [weak](BarButtonItem& sender) {
        if (auto controller = weak.lock())
            controller->displayAction(sender);
    });
    auto trash = std::make_shared<BarButtonItem>(BarButtonSystemItem::Trash, [weak](BarButtonItem& sender) {
        if (auto controller = weak.lock())
            controller->deleteAction(sender);
    });

    // The toolbar sits along the bottom at 44 points tall; on a 480-point-tall screen its top is
    // at 436. viewWillAppear later sets its style to black translucent.
    m_toolbar = std::make_shared<Toolbar>(
        QRectF(0, screen.height() - kToolbarHeightPortrait, screen.width(), kToolbarHeightPortrait));
    if (auto navigation = navigationController())
        m_toolbar->setBarStyle(navigation->navigationBar()->barStyle());
    m_toolbar->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
    // The five buttons are spread out by four flexible spaces.
    m_toolbar->setItems({ action, space(), m_previousButton, space(), play, space(), m_nextButton, space(), trash });
    m_innerView->addSubview(m_toolbar);
}

void JXPhotoViewController::viewWillAppear(bool animated)
{
    auto navigation = navigationController();
    auto bar = navigation ? navigation->navigationBar() : nullptr;
    // The previous bar styles are recorded once, on the first appearance with a navigation bar, so
    // later appearances do not store this screen's black styles as the ones to restore.
    if (!m_storedOldStyles && bar) {
        m_oldNavBarTintColor = bar->tintColor();
        m_oldNavBarStyle = bar->barStyle();
        m_oldNavBarTranslucent = bar->isTranslucent();
        m_oldStatusBarSyle = Application::shared().statusBarStyle();
        m_storedOldStyles = true;
    }
    // Pictures are asked for once the screen is in place, not while it slides in.
    ImageRequestQueue::mainQueue().setSuspended(true);
    ModelViewController::viewWillAppear(animated);
    if (bar) {
        // A default QColor is passed as the tint.
        bar->setTintColor(QColor());
        bar->setBarStyle(m_navigationBarStyle);
        bar->setTranslucent(true);
    }
    if (m_toolbar)
        m_toolbar->setBarStyle(BarStyle::BlackTranslucent);
    Application::shared().setStatusBarStyle(m_statusBarStyle, animated);
    updateToolbarWithOrientation(Application::shared().statusBarOrientation());
}

void JXPhotoViewController::viewDidAppear(bool animated)
{
    ModelViewController::viewDidAppear(animated);
    // Image requests resume once the screen is in place.
    ImageRequestQueue::mainQueue().setSuspended(false);
}

void JXPhotoViewController::viewWillDisappear(bool animated)
{
    ModelViewController::viewWillDisappear(animated);
    // The queue is also resumed here, so a screen that leaves before viewDidAppear does not leave
    // it suspended.
    ImageRequestQueue::mainQueue().setSuspended(false);
    if (m_scrollView)
        m_scrollView->cancelTouches();
    pauseAction();
    auto navigation = navigationController();
    if (auto bar = navigation ? navigation->navigationBar() : nullptr) {
        bar->setBarStyle(m_oldNavBarStyle);
        bar->setTintColor(m_oldNavBarTintColor);
        bar->setTranslucent(m_oldNavBarTranslucent);
    }
    Application::shared().setStatusBarStyle(m_oldStatusBarSyle, animated);
    // The chrome is shown again without animation, so the next screen does not inherit hidden
    // bars.
    showBars(true, false);
}

void JXPhotoViewController::viewDidUnload()
{
    ModelViewController::viewDidUnload();
    if (m_scrollView) {
        // Delegate and data source are cleared before the views are released, so the scroll view
        // makes no calls back while it is being dropped.
        m_scrollView->setDelegate({});
        m_scrollView->setDataSource({});
    }
    m_innerView.reset();
    m_scrollView.reset();
    m_photoStatusView.reset();
    m_toolbar.reset();
    m_nextButton.reset();
    m_previousButton.reset();
}

bool JXPhotoViewController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    if (Application::shared().userInterfaceIdiom() == UserInterfaceIdiom::Pad)
        return isValidInterfaceOrientation(orientation);
    return isUprightOrLandscape(orientation);
}

void JXPhotoViewController::willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration)
{
    ModelViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    updateToolbarWithOrientation(orientation);
}

void JXPhotoViewController::updateToolbarWithOrientation(InterfaceOrientation orientation)
{
    if (!m_toolbar || !isViewLoaded())
        return;
    // The toolbar is 44 points tall in portrait and 34 in landscape; with 320-point-tall bounds in
    // landscape its top is at 286.
    const double height = isPortrait(orientation) ? kToolbarHeightPortrait : kToolbarHeightLandscape;
    const QRectF area = view()->bounds();
    m_toolbar->setFrame(QRectF(0, area.height() - height, area.width(), height));
    if (!m_scrollView)
        return;
    const int center = m_scrollView->centerPageIndex();
    // Caption clearance is updated for every page within kOffscreenPages of the centre, not only
    // for the visible one.
    for (int index = center - JXScrollView::kOffscreenPages; index <= center + JXScrollView::kOffscreenPages; ++index)
        if (auto page = std::dynamic_pointer_cast<PhotoView>(m_scrollView->pageAtIndex(index)))
            page->setCaptionClearance(height);
}

// Scroll view answers.

int JXPhotoViewController::numberOfPagesInScrollView(JXScrollView&)
{
    return m_photoSource ? m_photoSource->numberOfPhotos() : 0;
}

std::shared_ptr<View> JXPhotoViewController::scrollViewPageAtIndex(JXScrollView& scrollView, int index)
{
    auto page = std::dynamic_pointer_cast<PhotoView>(scrollView.dequeueReusablePage());
    if (!page) {
        page = createPhotoView();
        if (m_captionStyle)
            page->setCaptionStyle(*m_captionStyle);
        page->setDefaultImage(m_defaultImage);
        // Settings made at creation stay with a reused page; a new page hides its caption when the
        // toolbar has faded out.
        page->setHidesCaption(m_toolbar && m_toolbar->alpha() == 0);
    }
    // The caption keeps above the toolbar, which lies along the bottom of the scroll view.
    page->setCaptionClearance(m_toolbar ? m_toolbar->frame().height() : 0);
    // The page gets the photo at this index, or null with no source, which shows the stored status
    // text.
    showPhoto(m_photoSource ? m_photoSource->photoAtIndex(index) : nullptr, *page);
    return page;
}

QSizeF JXPhotoViewController::scrollViewSizeOfPageAtIndex(JXScrollView&, int index)
{
    auto photo = m_photoSource ? m_photoSource->photoAtIndex(index) : nullptr;
    // Without a photo the size is zero.
    return photo ? photo->size() : QSizeF();
}

void JXPhotoViewController::scrollViewDidMoveToPageAtIndex(JXScrollView&, int index)
{
    // A report of the current index is ignored; a real move uses the delayed load, so fast paging
    // does not fetch each full picture.
    if (index == m_centerPhotoIndex)
        return;
    moveToPhotoAtIndex(index, true);
    refresh();
}

void JXPhotoViewController::scrollViewWillBeginDragging(JXScrollView&)
{
    // Dragging cancels the pending full load and fades the chrome and captions out.
    cancelImageLoadTimer();
    showCaptions(false);
    showBars(false, true);
}

// Once the scroll settles, the full centre picture loads after the shorter 0.25-second delay.
void JXPhotoViewController::scrollViewDidEndDecelerating(JXScrollView&) { startImageLoadTimer(kShortLoadDelay); }

void JXPhotoViewController::scrollViewWillRotate(JXScrollView&, int)
{
    // Rotation and zooming hide the centre page's extras for their duration and show them again
    // afterwards.
    if (auto center = centerPhotoView())
        center->setHidesExtras(true);
}

void JXPhotoViewController::scrollViewDidRotate(JXScrollView&)
{
    if (auto center = centerPhotoView())
        center->setHidesExtras(false);
}

bool JXPhotoViewController::scrollViewShouldZoom(JXScrollView&)
{
    auto center = centerPhotoView();
    // Zoom is allowed only once the centre page has loaded its picture.
    return center && center->isLoaded();
}

void JXPhotoViewController::scrollViewDidBeginZooming(JXScrollView&)
{
    if (auto center = centerPhotoView())
        center->setHidesExtras(true);
}

void JXPhotoViewController::scrollViewDidEndZooming(JXScrollView&)
{
    if (auto center = centerPhotoView())
        center->setHidesExtras(false);
}

void JXPhotoViewController::scrollViewTapped(JXScrollView&, Touch&)
{
    // A tap hides the chrome with animation but shows it again immediately.
    if (isShowingChrome())
        showBars(false, true);
    else
        showBars(true, false);
}

// Model answers.

bool JXPhotoViewController::canShowModel() { return m_photoSource && m_photoSource->numberOfPhotos() > 0; }

// Only the first load updates the whole view here; later loads reach the pages through
// modelDidFinishLoad.
void JXPhotoViewController::didLoadModel(bool firstTime)
{
    if (firstTime)
        updatePhotoView();
}

// Progress 0 shows the status view; -1 hides it.
void JXPhotoViewController::showLoading(bool show) { showProgress(show ? 0 : -1); }

void JXPhotoViewController::showEmpty(bool show)
{
    if (show) {
        // The reload leaves the scroll view with no centre page, which showStatus and showProgress
        // need before they show anything.
        if (m_scrollView)
            m_scrollView->reloadData();
        showStatus(localizedString("This photo set contains no photos."));
        showLoading(true);
    } else {
        showStatus({});
    }
}

void JXPhotoViewController::showError(bool show)
{
    // Without a source, or when show is false, the empty text hides the status view.
    showStatus(show && m_photoSource ? m_photoSource->errorDescription() : std::string {});
}

void JXPhotoViewController::modelDidFinishLoad(RequestModel& model)
{
    // Only loads of this screen's own source are handled here, matched by address; the base class
    // is told about every model.
    if (&model == m_photoSource.get()) {
        // If the centre index is still in range, the pages only take their new photos; otherwise
        // the index is clamped, the pages are reloaded and their progress is reset.
        if (m_centerPhotoIndex < m_photoSource->numberOfPhotos()) {
            updateVisiblePhotoViews();
        } else {
            moveToNextValidPhoto();
            if (m_scrollView)
                m_scrollView->reloadData();
            resetVisiblePhotoViews();
        }
    }
    ModelViewController::modelDidFinishLoad(model);
}

void JXPhotoViewController::modelDidFailLoad(RequestModel& model, const std::string& error)
{
    if (&model == m_photoSource.get())
        resetVisiblePhotoViews();
    ModelViewController::modelDidFailLoad(model, error);
}

void JXPhotoViewController::modelDidCancelLoad(RequestModel& model)
{
    if (&model == m_photoSource.get())
        resetVisiblePhotoViews();
    ModelViewController::modelDidCancelLoad(model);
}

void JXPhotoViewController::modelDidDeleteObject(RequestModel&, const void* object)
{
    // Only the deletion of the centre photo, matched by address, is handled.
    if (object != m_centerPhoto.get())
        return;
    // Removes the activity label, unlocks paging, and moves to a valid photo before reloading the
    // pages.
    showActivity({});
    moveToNextValidPhoto();
    if (m_scrollView)
        m_scrollView->reloadData();
    refresh();
}
