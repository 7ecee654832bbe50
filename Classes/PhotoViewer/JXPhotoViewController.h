#pragma once

// The paging photo browser: a full-screen screen that shows the photos of one photo source a
// page at a time in a JXScrollView, with a bottom toolbar (action, previous, play/pause,
// next, trash), chrome that a tap hides and shows, "%d of %d" titles, a slideshow and delayed
// loading of the full centre picture. The action and trash buttons and the update after a
// deletion are hooks for a subclass.
//
// The photo source is also the screen's model (ModelViewController).
//
// A thumbnail grid of the source (showThumbnails) puts the chosen picture in the centre and
// goes. Its "See All" button is made on request but never placed: updateChrome keeps the
// navigation bar's right side empty, so only a caller of its own opens the grid.

#include "Classes/PhotoViewer/JXScrollView.h"
#include "platform/media/PhotoView.h"
#include "platform/media/ThumbsViewControllerDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarView.h"
#include "platform/ui/ModelViewController.h"

#include <optional>

class BarButtonItem;
class ThumbsViewController;
class Toolbar;
class Timer;

class JXPhotoViewController : public ModelViewController,
                              public JXScrollViewDelegate,
                              public JXScrollViewDataSource,
                              public ThumbsViewControllerDelegate {
public:
    static constexpr double kLongLoadDelay = 0.5;
    static constexpr double kShortLoadDelay = 0.25;
    static constexpr double kSlideshowInterval = 2.0;
    static constexpr double kChromeAnimationDuration = 0.3;
    static constexpr double kToolbarHeightPortrait = 44;
    static constexpr double kToolbarHeightLandscape = 33 + 1;
    static constexpr int kActivityLabelTag = 96;
    static constexpr int kPlayPauseTag = 1;

    JXPhotoViewController();
    ~JXPhotoViewController() override;
    static std::shared_ptr<JXPhotoViewController> initWithPhoto(const std::shared_ptr<PhotoItem>& photo);
    static std::shared_ptr<JXPhotoViewController> initWithPhotoSource(const std::shared_ptr<PhotoSource>& source);

    std::shared_ptr<PhotoSource> photoSource() const { return m_photoSource; }
    void setPhotoSource(const std::shared_ptr<PhotoSource>& source);
    std::shared_ptr<PhotoItem> centerPhoto() const { return m_centerPhoto; }
    void setCenterPhoto(const std::shared_ptr<PhotoItem>& photo);
    int centerPhotoIndex() const { return m_centerPhotoIndex; }

    void moveToPhotoAtIndex(int index, bool withDelay);
    void moveToNextValidPhoto();
    void updatePhotoView();
    virtual void updateChrome();
    void updateAfterDelete();

    virtual void displayAction(BarButtonItem& sender);
    virtual void deleteAction(BarButtonItem& sender);
    virtual void playAction();
    void pauseAction();
    void nextAction();
    void previousAction();
    void slideshowTimer();
    bool isSlideshowRunning() const { return m_slideshowTimer != nullptr; }

    bool isShowingChrome() const;
    void showCaptions(bool show);
    void showBars(bool show, bool animated) override;

    void loadImages();
    void startImageLoadTimer(double seconds);
    void cancelImageLoadTimer();
    void loadImageDelayed();
    bool isImageLoadTimerPending() const { return m_loadTimer != nullptr; }

    std::shared_ptr<PhotoView> statusView();
    void showProgress(float progress);
    void showStatus(const std::string& text);
    void showActivity(const std::string& text);

    void showPhoto(const std::shared_ptr<PhotoItem>& photo, PhotoView& inView);
    void updateVisiblePhotoViews();
    void resetVisiblePhotoViews();
    virtual void didMoveToPhoto(const std::shared_ptr<PhotoItem>&, const std::shared_ptr<PhotoItem>&) { }
    virtual std::shared_ptr<PhotoView> createPhotoView();

    const std::optional<PhotoCaptionStyle>& captionStyle() const { return m_captionStyle; }
    void setCaptionStyle(const std::optional<PhotoCaptionStyle>& style) { m_captionStyle = style; }
    const Image& defaultImage() const { return m_defaultImage; }
    void setDefaultImage(const Image& image) { m_defaultImage = image; }

    // The thumbnail grid: pushed over the browser, or opened through the source's own address.
    void showThumbnails();
    std::optional<std::string> URLForThumbnails() const;
    virtual std::shared_ptr<ThumbsViewController> createThumbsViewController();
    const std::shared_ptr<ThumbsViewController>& thumbsController() const { return m_thumbsController; }
    // The "See All" button that would open the grid.
    std::shared_ptr<BarButtonItem> thumbnailsButtonItem();
    // ThumbsViewControllerDelegate: the chosen picture becomes the centre one and the grid goes.
    void thumbsViewControllerDidSelectPhoto(ThumbsViewController& controller, const std::shared_ptr<PhotoItem>& photo) override;

    std::shared_ptr<JXScrollView> scrollView() const { return m_scrollView; }
    std::shared_ptr<Toolbar> toolbar() const { return m_toolbar; }
    std::shared_ptr<BarButtonItem> nextButton() const { return m_nextButton; }
    std::shared_ptr<BarButtonItem> previousButton() const { return m_previousButton; }
    std::shared_ptr<BarButtonItem> toolbarItemWithTag(int tag) const;
    void updateToolbarWithOrientation(InterfaceOrientation orientation);

    // View controller.
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    // Phones turn to portrait and both landscapes, tablets to every orientation; the toolbar
    // is laid out again inside the turn.
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;

    // Scroll view.
    int numberOfPagesInScrollView(JXScrollView& scrollView) override;
    std::shared_ptr<View> scrollViewPageAtIndex(JXScrollView& scrollView, int pageAtIndex) override;
    QSizeF scrollViewSizeOfPageAtIndex(JXScrollView& scrollView, int sizeOfPageAtIndex) override;
    void scrollViewDidMoveToPageAtIndex(JXScrollView& scrollView, int didMoveToPageAtIndex) override;
    void scrollViewWillBeginDragging(JXScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(JXScrollView& scrollView) override;
    void scrollViewWillRotate(JXScrollView& scrollView, int toOrientation) override;
    void scrollViewDidRotate(JXScrollView& scrollView) override;
    bool scrollViewShouldZoom(JXScrollView& scrollView) override;
    void scrollViewDidBeginZooming(JXScrollView& scrollView) override;
    void scrollViewDidEndZooming(JXScrollView& scrollView) override;
    void scrollViewTapped(JXScrollView& scrollView, Touch& tapped) override;

    // Model.
    void modelDidFinishLoad(RequestModel& model) override;
    void modelDidFailLoad(RequestModel& model, const std::string& error) override;
    void modelDidCancelLoad(RequestModel& model) override;
    void modelDidDeleteObject(RequestModel& model, const void* object) override;

protected:
    bool shouldLoad() override { return false; }
    bool shouldLoadMore() override { return !m_centerPhoto; }
    bool canShowModel() override;
    void didRefreshModel() override { updatePhotoView(); }
    void didLoadModel(bool firstTime) override;
    void showLoading(bool show) override;
    void showEmpty(bool show) override;
    void showError(bool show) override;

    void replacePlayPauseItem(bool playing);
    // The slideshow's tick; subclasses choose the interval.
    void startSlideshow(double interval);
    std::shared_ptr<Timer> m_slideshowTimer;
    std::shared_ptr<View> m_innerView;

private:
    std::shared_ptr<PhotoView> centerPhotoView() const;
    void bars(bool shown);
    std::weak_ptr<JXPhotoViewController> weakSelf();

    std::shared_ptr<PhotoItem> m_centerPhoto;
    int m_centerPhotoIndex { 0 };
    std::shared_ptr<JXScrollView> m_scrollView;
    std::shared_ptr<PhotoView> m_photoStatusView;
    std::shared_ptr<Toolbar> m_toolbar;
    std::shared_ptr<BarButtonItem> m_nextButton;
    std::shared_ptr<BarButtonItem> m_previousButton;
    std::optional<PhotoCaptionStyle> m_captionStyle;
    Image m_defaultImage;
    std::string m_statusText;
    std::shared_ptr<Timer> m_loadTimer;
    bool m_delayLoad { false };
    std::shared_ptr<PhotoSource> m_photoSource;
    std::shared_ptr<ThumbsViewController> m_thumbsController;

    // The screen's own bar styles, and those found before it first appeared.
    StatusBarStyle m_statusBarStyle { StatusBarStyle::BlackTranslucent };
    BarStyle m_navigationBarStyle { BarStyle::BlackTranslucent };
    bool m_storedOldStyles { false };
    StatusBarStyle m_oldStatusBarSyle { StatusBarStyle::Default };
    BarStyle m_oldNavBarStyle { BarStyle::Default };
    bool m_oldNavBarTranslucent { false };
    QColor m_oldNavBarTintColor;
};
