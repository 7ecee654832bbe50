/*
 * Implements lazy view loading, the edit button and navigation item, the two-step appearance state
 * machine, and modal presentation and dismissal. view() makes the view on first use through
 * loadView and then viewDidLoad; on a memory warning releaseViewIfHidden drops a view that is
 * neither in a window nor in a superview, and the next view() loads it again.
 * beginAppearanceTransition and endAppearanceTransition work in pairs: begin moves the state to
 * Appearing or Disappearing and sends will…, end moves it to Appeared or Disappeared and sends
 * did…. Presenting and dismissing each run the presented controller's transition against that of
 * the presenter's top-most container, and end both in one finish callback, after the slide or at
 * once.
 */
#include "platform/ui/ViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/InterfaceRotation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

ViewController::ViewController()
{
    // The callback runs on the main thread while this controller lives: the observer member
    // is removed in the destructor before anything else goes.
    m_memoryWarningObserver = NotificationCenter::defaultCenter().addObserver(Application::didReceiveMemoryWarningNotification,
        [this](const Notification&) {
            // When the controller is not owned by a shared_ptr, or its last owner is going away,
            // the lock yields null and the warning is ignored. Otherwise the warning handler
            // cannot destroy the controller while it runs.
            auto keepAlive = weak_from_this().lock();
            if (keepAlive)
                didReceiveMemoryWarning();
        });
}

// The observer goes first, so no warning can reach a half-destroyed controller.
ViewController::~ViewController()
{
    m_memoryWarningObserver.reset();
    // The view's back-link is cleared only if it still names this controller, so a view since
    // given to another controller keeps that controller.
    if (m_view && m_view->viewController().get() == this)
        m_view->setViewController(nullptr);
}

std::shared_ptr<View> ViewController::view()
{
    if (!m_view) {
        // An overriding loadView that sets no view gets a plain view of the application frame, so
        // viewDidLoad always runs with a view loaded.
        loadView();
        if (!m_view)
            setView(std::make_shared<View>(Screen::applicationFrame()));
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(const std::shared_ptr<View>& view)
{
    // The old view is unlinked only if it still points here.
    if (m_view && m_view->viewController().get() == this)
        m_view->setViewController(nullptr);
    m_view = view;
    if (m_view)
        m_view->setViewController(sharedController());
}

void ViewController::loadView()
{
    setView(std::make_shared<View>(Screen::applicationFrame()));
}

void ViewController::didReceiveMemoryWarning() { releaseViewIfHidden(); }

InterfaceOrientation ViewController::interfaceOrientation() { return Application::shared().statusBarOrientation(); }

void ViewController::releaseViewIfHidden()
{
    // A view still in a window or a superview is kept.
    if (!m_view || m_view->window() || m_view->superviewPointer())
        return;
    setView(nullptr);
    viewDidUnload();
}

void ViewController::setTitle(const std::string& title)
{
    m_title = title;
    // navigationItem() creates the item on first use, so setting a title always makes one.
    navigationItem()->setTitle(title);
}

void ViewController::setEditing(bool editing, bool)
{
    m_editing = editing;
    // The button exists only after editButtonItem() was called. Until then, only the flag changes.
    if (m_editButtonItem) {
        m_editButtonItem->setTitle(editing ? "Done" : "Edit");
        m_editButtonItem->setStyle(editing ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered);
    }
}

std::shared_ptr<BarButtonItem> ViewController::editButtonItem()
{
    if (!m_editButtonItem) {
        // The action holds the controller weakly, so the button the controller owns does not keep
        // it alive. A tap after the controller is gone does nothing.
        std::weak_ptr<ViewController> weak = sharedController();
        m_editButtonItem = std::make_shared<BarButtonItem>(m_editing ? "Done" : "Edit",
            m_editing ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered, [weak](BarButtonItem&) {
                if (auto self = weak.lock())
                    self->setEditing(!self->isEditing(), true);
            });
    }
    return m_editButtonItem;
}

std::shared_ptr<ViewController> ViewController::parentViewController() const
{
    if (!m_parent)
        return nullptr;
    // m_parent is a raw pointer. The result is null if the parent is not shared-owned or is being
    // destroyed.
    return std::static_pointer_cast<ViewController>(m_parent->weak_from_this().lock());
}

std::shared_ptr<NavigationController> ViewController::navigationController() const
{
    // The search starts at the parent, so a navigation controller never returns itself. The
    // nearest navigation ancestor wins.
    for (ViewController* parent = m_parent; parent; parent = parent->m_parent)
        if (auto* navigation = dynamic_cast<NavigationController*>(parent))
            return std::static_pointer_cast<NavigationController>(navigation->weak_from_this().lock());
    return nullptr;
}

std::shared_ptr<NavigationItem> ViewController::navigationItem()
{
    if (!m_navigationItem)
        m_navigationItem = std::make_shared<NavigationItem>(m_title);
    return m_navigationItem;
}

void ViewController::setToolbarItems(const std::vector<std::shared_ptr<BarButtonItem>>& items, bool animated)
{
    m_toolbarItems = items;
    // The items are always stored, but only the top screen's change is pushed to the toolbar now.
    if (auto navigation = navigationController(); navigation && navigation->topViewController().get() == this)
        navigation->topViewControllerToolbarItemsDidChange(animated);
}

std::shared_ptr<Responder> ViewController::nextResponder() const
{
    if (m_view)
        if (auto superview = m_view->superview())
            return superview;
    return nullptr;
}

// Appearance.

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    // Holds the controller through the overridable will… callbacks.
    auto keepAlive = sharedController();
    // Kept for the did… call in endAppearanceTransition.
    m_transitionAnimated = animated;
    if (appearing) {
        // A second begin in the same direction is ignored, so will… runs once per transition. A
        // begin in the other direction mid-transition is accepted and reverses it.
        if (m_appearanceState == AppearanceState::Appeared || m_appearanceState == AppearanceState::Appearing)
            return;
        m_appearanceState = AppearanceState::Appearing;
        // Loads the view first, so viewWillAppear can rely on it.
        view();
        viewWillAppear(animated);
    } else {
        if (m_appearanceState == AppearanceState::Disappeared || m_appearanceState == AppearanceState::Disappearing)
            return;
        m_appearanceState = AppearanceState::Disappearing;
        viewWillDisappear(animated);
    }
}

void ViewController::endAppearanceTransition()
{
    auto keepAlive = sharedController();
    // An end with no begin pending does nothing.
    if (m_appearanceState == AppearanceState::Appearing) {
        m_appearanceState = AppearanceState::Appeared;
        viewDidAppear(m_transitionAnimated);
    } else if (m_appearanceState == AppearanceState::Disappearing) {
        m_appearanceState = AppearanceState::Disappeared;
        viewDidDisappear(m_transitionAnimated);
    }
}

// Modal presentation.

void ViewController::presentModalViewController(const std::shared_ptr<ViewController>& controller, bool animated)
{
    presentViewController(controller, animated);
}

void ViewController::dismissModalViewControllerAnimated(bool animated) { dismissViewControllerAnimated(animated); }

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated, std::function<void()> completion)
{
    if (!controller || controller.get() == this)
        return;
    if (m_presented) {
        logLine("Attempt to present a view controller while another is presented");
        return;
    }
    // A controller can have only one presenter at a time.
    if (controller->m_presenting.lock()) {
        logLine("Attempt to present a view controller that is already presented");
        return;
    }
    auto self = sharedController();
    // The presenter's screen: this controller's top-most container that is on screen.
    std::shared_ptr<ViewController> covered = self;
    // The top-most container is the screen that gets covered, and whose view is hidden afterwards.
    while (auto parent = covered->parentViewController())
        covered = parent;
    std::shared_ptr<Window> window;
    if (auto view = covered->viewIfLoaded())
        window = view->window();
    // The key window is used when the covered view is not loaded or is in no window.
    if (!window)
        window = Window::keyWindow();
    if (!window) {
        logLine("Attempt to present a view controller with no window on screen");
        return;
    }

    // The links are set before the view is added, so Window::didAddSubview sees a presenting
    // controller and leaves the rotation check to finish.
    m_presented = controller;
    controller->m_presenting = self;
    auto presentedView = controller->view();
    // A screen of the full screen layout lies under the status bar's place too.
    const QRectF area = controller->wantsFullScreenLayout() ? Screen::bounds() : Screen::applicationFrame();
    // The frame is taken into the window's coordinates. For example, an area of (0,20,320,460) in
    // a window at (0,20) becomes (0,0,320,460).
    QRectF finalFrame = area.translated(-window->frame().topLeft());
    controller->beginAppearanceTransition(true, animated);
    covered->beginAppearanceTransition(false, animated);
    window->addSubview(presentedView);
    auto finish = [controller, covered, completion = std::move(completion)](bool) {
        controller->endAppearanceTransition();
        covered->endAppearanceTransition();
        if (auto coveredView = covered->viewIfLoaded())
            coveredView->setHidden(controller->presentingViewController() != nullptr);
        InterfaceRotation::attemptRotationToAllowedOrientation();
        if (completion)
            completion();
    };
    if (animated) {
        // The view is placed one height below its final place without animating. For example,
        // finalFrame (0,20,320,460) starts at y 480 and slides up to y 20.
        View::performWithoutAnimation([&] { presentedView->setFrame(finalFrame.translated(0, finalFrame.height())); });
        View::animateWithDuration(modalTransitionDuration, 0, AnimationOptionNone, [&] { presentedView->setFrame(finalFrame); }, finish);
    } else {
        presentedView->setFrame(finalFrame);
        // Without animation, completion runs before this call returns.
        finish(true);
    }
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    // Keeps this controller alive when the call comes from a callback of the presented screen.
    auto self = sharedController();
    if (!m_presented) {
        // Sent to the presented screen: its presenter dismisses it.
        if (auto presenter = m_presenting.lock())
            presenter->dismissViewControllerAnimated(animated, std::move(completion));
        return;
    }
    // A screen presented by the presented one goes with it.
    if (m_presented->m_presented)
        m_presented->dismissViewControllerAnimated(false);

    auto controller = m_presented;
    std::shared_ptr<ViewController> covered = self;
    while (auto parent = covered->parentViewController())
        covered = parent;
    // The covered view is shown before the slide, so it is visible beneath the presented view.
    if (auto coveredView = covered->viewIfLoaded())
        coveredView->setHidden(false);
    // The links are cleared at once, so a new presentation can start during the slide.
    m_presented.reset();
    controller->m_presenting.reset();
    controller->beginAppearanceTransition(false, animated);
    covered->beginAppearanceTransition(true, animated);
    auto presentedView = controller->viewIfLoaded();
    // The lambda holds both controllers and the view strongly until the dismissal ends.
    auto finish = [controller, covered, presentedView, completion = std::move(completion)](bool) {
        if (presentedView)
            presentedView->removeFromSuperview();
        controller->endAppearanceTransition();
        covered->endAppearanceTransition();
        InterfaceRotation::attemptRotationToAllowedOrientation();
        if (completion)
            completion();
    };
    // The view slides down by the screen height from where it is. With no view loaded there is
    // nothing to move, so the dismissal finishes at once.
    if (animated && presentedView) {
        QRectF frame = presentedView->frame();
        View::animateWithDuration(modalTransitionDuration, 0, AnimationOptionNone,
            [&] { presentedView->setFrame(frame.translated(0, Screen::bounds().height())); }, finish);
    } else {
        finish(true);
    }
}
