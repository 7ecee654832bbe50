/*
 * Holds a stack of view controllers and shows the top one's view in a container, under a
 * navigation bar and above a toolbar. Every stack change (push, pop, pop-to, set) first completes
 * any unfinished slide, then updates m_stack and the bar's items, then goes through transition().
 * transition() inserts the arriving view and sends appearance calls while on screen, then either
 * finishes at once or slides and runs the finish from the animation's completion. layoutContent()
 * places the bars and the top view from contentFrame(), which depends on which bars show, whether
 * they are translucent, and whether the container has grown over the status bar. A controller
 * leaves the stack's parentage only when its transition finishes.
 */
#include "platform/ui/NavigationController.h"

#include "platform/core/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/InterfaceRotation.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace {

// The navigation controller's own view: it lays out the bars and the top screen, and tells
// the controller when it enters or leaves a window, which the phone treats as appearing.
class NavigationContainerView : public View {
public:
    // The controller is held by raw pointer, because the view can outlive it; forget() cuts the
    // link.
    NavigationContainerView(const QRectF& frame, NavigationController* controller)
        : View(frame)
        , m_controller(controller)
    {
    }
    void forget() { m_controller = nullptr; }

    void layoutSubviews() override
    {
        if (m_controller)
            m_controller->layoutContent();
    }

protected:
    void willMoveToWindow(Window* window) override
    {
        if (!m_controller)
            return;
        bool appearing = window != nullptr;
        if (appearing == m_controller->isAppearing())
            return; // a presenter or the window's root handling already drives it
        // The flag makes didMoveToWindow end only a transition this view began.
        m_drivingTransition = true;
        m_controller->beginAppearanceTransition(appearing, false);
    }
    void didMoveToWindow() override
    {
        if (!m_controller || !m_drivingTransition)
            return;
        m_drivingTransition = false;
        m_controller->endAppearanceTransition();
    }

private:
    NavigationController* m_controller;
    bool m_drivingTransition { false };
};

}

NavigationController::NavigationController(std::shared_ptr<ViewController> rootViewController)
    : NavigationController(std::move(rootViewController), nullptr)
{
}

NavigationController::NavigationController(std::shared_ptr<ViewController> rootViewController, std::shared_ptr<NavigationBar> navigationBar)
{
    // Without a given bar, a fresh one is made.
    m_navigationBar = navigationBar ? std::move(navigationBar) : std::make_shared<NavigationBar>();
    m_navigationBar->setFrame(QRectF(0, 0, Screen::width, BarView::barHeight));
    m_toolbar = std::make_shared<Toolbar>(QRectF(0, 0, Screen::width, BarView::barHeight));
    // Hidden until updateToolbar() decides from the top screen and m_toolbarHidden.
    m_toolbar->setHidden(true);
    if (rootViewController) {
        rootViewController->setParentViewController(this);
        m_stack.push_back(rootViewController);
        m_navigationBar->setItems({ rootViewController->navigationItem() });
    }
    // A screen under the status bar moves with it. The observer goes first in the destructor.
    m_statusBarObserver = NotificationCenter::defaultCenter().addObserver(Application::didChangeStatusBarFrameNotification,
        [this](const Notification&) {
            // Only a full-screen top screen depends on the status bar, because layoutContent()
            // places the bar below it (barTop).
            if (auto top = topViewController(); top && top->wantsFullScreenLayout())
                layoutContent();
        });
}

NavigationController::~NavigationController()
{
    m_statusBarObserver.reset();
    // A bar passed in can outlive this controller, so its back action is cleared.
    m_navigationBar->setBackAction(nullptr);
    // A container still held by a window must stop calling layoutContent() or appearance methods
    // on this controller.
    if (auto container = std::dynamic_pointer_cast<NavigationContainerView>(viewIfLoaded()))
        container->forget();
    // Only children that still name this controller as parent are cleared; one taken by another
    // parent keeps it.
    for (auto& controller : m_stack)
        if (controller->parentViewControllerPointer() == this)
            controller->setParentViewController(nullptr);
}

void NavigationController::adopt(const std::shared_ptr<ViewController>& controller) { controller->setParentViewController(this); }

void NavigationController::release(const std::shared_ptr<ViewController>& controller)
{
    // Parentage is dropped only while this is still the parent and the controller is not back in
    // the stack.
    if (controller->parentViewControllerPointer() == this
        && std::find(m_stack.begin(), m_stack.end(), controller) == m_stack.end())
        controller->setParentViewController(nullptr);
}

std::shared_ptr<ViewController> NavigationController::topViewController() const { return m_stack.empty() ? nullptr : m_stack.back(); }

std::shared_ptr<ViewController> NavigationController::visibleViewController() const
{
    auto top = topViewController();
    // A presented screen is visible over the top one.
    if (auto presented = presentedViewController())
        return presented;
    return top;
}

void NavigationController::loadView()
{
    auto container = std::make_shared<NavigationContainerView>(Screen::applicationFrame(), this);
    container->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    container->setClipsToBounds(true);
    setView(container);
    // The action holds only a weak pointer, so the bar, which this controller owns, does not keep
    // it alive.
    std::weak_ptr<ViewController> weak = sharedController();
    m_navigationBar->setBackAction([weak] {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock()))
            self->popViewControllerAnimated(true);
    });
    container->addSubview(m_navigationBar);
    container->addSubview(m_toolbar);
    if (auto top = topViewController()) {
        auto topView = top->view();
        topView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        // Index 0 puts the top view beneath both bars.
        container->insertSubview(topView, 0);
    }
    updateToolbar(false);
    layoutContent();
}

// A top screen that wants the full screen gets it when the controller's view is a window's
// own (the application's root): the view grows over the status bar, the bar stays below the
// status bar, and the screen lies under both. Another top screen gives the status bar its place back.
void NavigationController::fitContainerToTopScreen()
{
    auto container = viewIfLoaded();
    // The full-screen rule applies only when the container sits directly in a Window.
    auto* window = container ? dynamic_cast<Window*>(container->superviewPointer()) : nullptr;
    auto top = topViewController();
    const bool fillsScreen = window && top && top->wantsFullScreenLayout();
    // Moving from a full-screen top screen to another one resets the container to the application
    // frame once. When neither was full screen, the frame is left as its superview set it.
    if (window && (fillsScreen || m_containerFillsScreen)) {
        const QRectF area = fillsScreen ? Screen::bounds() : Screen::applicationFrame();
        // Screen rectangles are turned into the window's coordinates.
        container->setFrame(area.translated(-window->frame().topLeft()));
    }
    m_containerFillsScreen = fillsScreen;
}

QRectF NavigationController::contentFrame() const
{
    auto container = viewIfLoaded();
    if (!container)
        return {};
    QRectF bounds = container->bounds();
    // The full-screen top screen lies under both bars, so it gets the whole container.
    if (m_containerFillsScreen)
        return bounds;
    double top = 0;
    // A translucent or hidden bar takes no space: with both bars opaque and shown in a 320×460
    // container, the frame starts at barHeight and is 460 − 2 × barHeight tall.
    if (!m_navigationBarHidden && !m_navigationBar->isTranslucent())
        top = BarView::barHeight;
    double bottom = bounds.height();
    if (!m_toolbar->isHidden() && !m_toolbar->isTranslucent())
        bottom -= BarView::barHeight;
    // The height never goes negative in a container shorter than both bars.
    return { bounds.left(), bounds.top() + top, bounds.width(), std::max(0.0, bottom - top) };
}

void NavigationController::layoutContent()
{
    auto container = viewIfLoaded();
    if (!container)
        return;
    fitContainerToTopScreen();
    QRectF bounds = container->bounds();
    // The bar drops below the status bar only when the container covers it.
    const double barTop = m_containerFillsScreen && !Application::shared().isStatusBarHidden() ? Screen::statusBarHeight : 0;
    m_navigationBar->setFrame(QRectF(bounds.left(), bounds.top() + barTop, bounds.width(), BarView::barHeight));
    m_navigationBar->setHidden(m_navigationBarHidden);
    m_toolbar->setFrame(QRectF(bounds.left(), bounds.bottom() - BarView::barHeight, bounds.width(), BarView::barHeight));
    // During a slide the top view's frame belongs to the animation; the pending finish sets its
    // final frame.
    if (!m_pendingFinish) {
        if (auto top = topViewController(); top && top->isViewLoaded())
            top->viewIfLoaded()->setFrame(contentFrame());
    }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    m_navigationBarHidden = hidden;
    layoutContent();
}

void NavigationController::setToolbarHidden(bool hidden, bool)
{
    m_toolbarHidden = hidden;
    updateToolbar(false);
    layoutContent();
}

void NavigationController::updateToolbar(bool animated)
{
    auto top = topViewController();
    // The toolbar also hides for a top screen that asks for it, but not for the root:
    // hidesBottomBarWhenPushed on a lone controller leaves the toolbar shown.
    bool hidden = m_toolbarHidden || (top && top->hidesBottomBarWhenPushed() && m_stack.size() > 1);
    m_toolbar->setHidden(hidden);
    m_toolbar->setItems(top ? top->toolbarItems() : std::vector<std::shared_ptr<BarButtonItem>> {}, animated);
}

void NavigationController::topViewControllerToolbarItemsDidChange(bool animated) { updateToolbar(animated); }

// The bar's whole item stack is rebuilt, for changes that remove or replace more than the top.
void NavigationController::syncNavigationBar()
{
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (auto& controller : m_stack)
        items.push_back(controller->navigationItem());
    m_navigationBar->setItems(items);
}

void NavigationController::viewWillAppear(bool animated)
{
    // Appearance is passed to the top screen alone.
    if (auto top = topViewController())
        top->beginAppearanceTransition(true, animated);
}

void NavigationController::viewDidAppear(bool)
{
    if (auto top = topViewController())
        top->endAppearanceTransition();
}

void NavigationController::viewWillDisappear(bool animated)
{
    // A half-done slide ends first, so its appearance calls close before the disappearing ones
    // begin.
    finishTransition();
    if (auto top = topViewController())
        top->beginAppearanceTransition(false, animated);
}

void NavigationController::viewDidDisappear(bool)
{
    if (auto top = topViewController())
        top->endAppearanceTransition();
}

void NavigationController::didReceiveMemoryWarning()
{
    // A container view let go here must not call back into this controller later.
    auto container = std::dynamic_pointer_cast<NavigationContainerView>(viewIfLoaded());
    // The base class may drop the view here; if it did, the old container must forget this
    // controller.
    ViewController::didReceiveMemoryWarning();
    if (container && !isViewLoaded())
        container->forget();
}

void NavigationController::finishTransition()
{
    // The member is emptied before the call, and the slide's completion checks it, so a finish
    // never runs twice.
    if (auto finish = std::move(m_pendingFinish)) {
        m_pendingFinish = nullptr;
        finish();
    }
}

// Rotation: the top screen decides and hears of the turn.

bool NavigationController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    // With an empty stack the base class decides.
    if (auto top = topViewController())
        return top->shouldAutorotateToInterfaceOrientation(orientation);
    return ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

void NavigationController::willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration)
{
    if (auto top = topViewController())
        top->willRotateToInterfaceOrientation(orientation, duration);
}

void NavigationController::willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration)
{
    // The slide ends first, because layoutContent() leaves the top view alone while a finish is
    // pending.
    finishTransition();
    layoutContent();
    if (auto top = topViewController())
        top->willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void NavigationController::didRotateFromInterfaceOrientation(InterfaceOrientation orientation)
{
    if (auto top = topViewController())
        top->didRotateFromInterfaceOrientation(orientation);
}

// Stack changes.

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated)
{
    if (!controller)
        return;
    // A controller can be in the stack only once; a repeat is logged and ignored.
    if (std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end()) {
        logLine("Pushing the same view controller instance more than once is not supported");
        return;
    }
    finishTransition();
    auto from = topViewController();
    // Adopting and pushing come before transition(), so topViewController() already names the
    // arriving screen.
    adopt(controller);
    m_stack.push_back(controller);
    m_navigationBar->pushNavigationItem(controller->navigationItem(), animated);
    transition(from, controller, Direction::Forward, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated)
{
    // The root is never popped: with one controller or none, nothing happens and null is returned.
    if (m_stack.size() < 2)
        return nullptr;
    finishTransition();
    auto popped = m_stack.back();
    m_stack.pop_back();
    m_navigationBar->popNavigationItem(animated);
    // The popped controller keeps its parent until the slide ends.
    transition(popped, topViewController(), Direction::Back, animated, { popped });
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const std::shared_ptr<ViewController>& controller,
    bool animated)
{
    auto it = std::find(m_stack.begin(), m_stack.end(), controller);
    // An unknown controller, or one that is already on top, pops nothing.
    if (it == m_stack.end() || it + 1 == m_stack.end())
        return {};
    finishTransition();
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, m_stack.end());
    auto from = m_stack.back();
    m_stack.erase(it + 1, m_stack.end());
    syncNavigationBar();
    transition(from, controller, Direction::Back, animated, popped);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (m_stack.empty())
        return {};
    return popToViewController(m_stack.front(), animated);
}

void NavigationController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers, bool animated)
{
    finishTransition();
    auto from = topViewController();
    std::vector<std::shared_ptr<ViewController>> released;
    for (auto& old : m_stack)
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end())
            released.push_back(old);
    // The slide goes back when the new top was already in the stack: [A,B,C] to [A,B] goes back,
    // [A,B] to [A,B,D] goes forward.
    bool topWasThere = !controllers.empty() && std::find(m_stack.begin(), m_stack.end(), controllers.back()) != m_stack.end();
    m_stack.clear();
    // Null entries and repeats in the new list are skipped.
    for (auto& controller : controllers)
        if (controller && std::find(m_stack.begin(), m_stack.end(), controller) == m_stack.end()) {
            adopt(controller);
            m_stack.push_back(controller);
        }
    syncNavigationBar();
    auto to = topViewController();
    // With the same top there is nothing to show: the dropped controllers are released and the
    // toolbar is refreshed.
    if (to == from) {
        for (auto& controller : released)
            release(controller);
        updateToolbar(animated);
        return;
    }
    transition(from, to, topWasThere ? Direction::Back : Direction::Forward, animated, released);
}

void NavigationController::transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
    Direction direction, bool animated, std::vector<std::shared_ptr<ViewController>> released)
{
    auto self = std::static_pointer_cast<NavigationController>(sharedController());
    auto container = viewIfLoaded();
    // Without a view, only the released controllers are let go.
    if (!container) {
        // Not shown yet: the views are placed when the controller's view loads.
        for (auto& controller : released)
            release(controller);
        return;
    }
    bool onScreen = isAppearing();
    // A slide needs both ends, animation, and the controller on screen; otherwise everything
    // finishes at once.
    bool slide = animated && onScreen && from && to;
    if (auto delegate = m_delegate.lock(); delegate && to)
        delegate->willShowViewController(*this, *to, animated);
    // The arriving screen loads first, as on the phone.
    std::shared_ptr<View> toView = to ? to->view() : nullptr;
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        if (to)
            to->beginAppearanceTransition(true, animated);
    }
    QRectF frame;
    std::shared_ptr<View> fromView = from ? from->viewIfLoaded() : nullptr;
    if (toView) {
        toView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        // Placed below the navigation bar, which also puts it below the toolbar added after the
        // bar, so the view slides under both bars.
        container->insertSubviewBelow(toView, m_navigationBar.get());
    }
    updateToolbar(animated);
    // The container is fitted before the frame is read, because a full-screen top screen changes
    // contentFrame().
    fitContainerToTopScreen();
    frame = contentFrame();

    std::weak_ptr<NavigationController> weakSelf = self;
    // The finish captures what it needs by value, so it can run after this method returns. It
    // holds the navigation controller weakly and the two screens strongly until it runs.
    auto finish = [weakSelf, from, to, fromView, toView, onScreen, animated, released, frame] {
        auto navigation = weakSelf.lock();
        // When both ends share one view, that view stays in the container.
        if (fromView && fromView != toView)
            fromView->removeFromSuperview();
        if (toView)
            toView->setFrame(frame);
        if (navigation)
            for (auto& controller : released)
                navigation->release(controller);
        if (onScreen) {
            if (from)
                from->endAppearanceTransition();
            if (to)
                to->endAppearanceTransition();
        }
        if (navigation)
            if (auto delegate = navigation->m_delegate.lock(); delegate && to)
                delegate->didShowViewController(*navigation, *to, animated);
        // A new top screen may not allow the interface's orientation, or may allow the device's.
        if (onScreen)
            InterfaceRotation::attemptRotationToAllowedOrientation();
    };

    if (!slide) {
        finish();
        return;
    }
    // Forward slides in from the right. With a width of 320, the arriving view starts at x + 320
    // and the leaving one ends at x − 320; going back reverses the signs.
    double offset = frame.width() * (direction == Direction::Forward ? 1 : -1);
    // The start position is set outside the animation, so only the slide itself is animated.
    View::performWithoutAnimation([&] { toView->setFrame(frame.translated(offset, 0)); });
    // Kept so that a later stack change, disappearance or rotation can end this slide early
    // through finishTransition().
    m_pendingFinish = finish;
    unsigned generation = ++m_transitionGeneration;
    View::animateWithDuration(transitionDuration, 0, AnimationOptionNone,
        [&] {
            toView->setFrame(frame);
            if (fromView)
                fromView->setFrame(frame.translated(-offset, 0));
        },
        [weakSelf, finish, generation](bool) {
            auto navigation = weakSelf.lock();
            if (!navigation || !navigation->m_pendingFinish || navigation->m_transitionGeneration != generation)
                return; // already finished when a newer transition began
            // Cleared before the call, so finishTransition() cannot run the same finish again.
            navigation->m_pendingFinish = nullptr;
            finish();
        });
}
