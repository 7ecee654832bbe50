#pragma once

// A stack of screens under a navigation bar, with an optional toolbar at the bottom that
// shows the top screen's toolbar items. Pushing slides the new screen in from the right and
// popping slides it out (0.35 s when animated). Each transition runs the screens' lifecycle
// in the phone's order: the leaving screen's viewWillDisappear, the arriving screen's
// viewWillAppear, then, when the slide has finished, viewDidDisappear and viewDidAppear.
// Appearance callbacks run only while the navigation controller itself is on screen; its
// view entering a window (added to it directly, as the phone allowed) counts as appearing.
//
// The controller owns the screens on its stack; a popped screen is released when its
// transition has finished, so a screen may pop itself from its own button.

#include "platform/ui/BarView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <vector>

class NavigationBar;
class Toolbar;
class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController&, ViewController&, bool) { }
    virtual void didShowViewController(NavigationController&, ViewController&, bool) { }
};

class NavigationController : public ViewController {
public:
    static constexpr double transitionDuration = 0.35;

    explicit NavigationController(std::shared_ptr<ViewController> rootViewController = nullptr);
    // With a bar of the application's own class (what an interface file names); any bar's
    // frame is set by the controller.
    NavigationController(std::shared_ptr<ViewController> rootViewController, std::shared_ptr<NavigationBar> navigationBar);
    ~NavigationController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers, bool animated = false);
    std::shared_ptr<ViewController> topViewController() const;
    // The top screen, or what it presents modally.
    std::shared_ptr<ViewController> visibleViewController() const;

    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& controller, bool animated);

    std::shared_ptr<NavigationBar> navigationBar() const { return m_navigationBar; }
    std::shared_ptr<Toolbar> toolbar() const { return m_toolbar; }
    bool isNavigationBarHidden() const { return m_navigationBarHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    bool isToolbarHidden() const { return m_toolbarHidden; }
    void setToolbarHidden(bool hidden, bool animated = false);

    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(InterfaceOrientation orientation) override;

    // From the screens: their toolbar items changed.
    void topViewControllerToolbarItemsDidChange(bool animated);
    // Places the bars and the top screen's view in the controller's view.
    void layoutContent();
    // Completes a running slide at once.
    void finishTransition();

private:
    enum class Direction { Forward, Back };
    void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, Direction direction, bool animated,
        std::vector<std::shared_ptr<ViewController>> released = {});
    QRectF contentFrame() const;
    void fitContainerToTopScreen();
    void updateToolbar(bool animated);
    void syncNavigationBar();
    void adopt(const std::shared_ptr<ViewController>& controller);
    void release(const std::shared_ptr<ViewController>& controller);

    std::vector<std::shared_ptr<ViewController>> m_stack;
    std::shared_ptr<NavigationBar> m_navigationBar;
    std::shared_ptr<Toolbar> m_toolbar;
    bool m_navigationBarHidden { false };
    bool m_toolbarHidden { true };
    std::weak_ptr<NavigationControllerDelegate> m_delegate;
    std::function<void()> m_pendingFinish;
    unsigned m_transitionGeneration { 0 };
    bool m_containerFillsScreen { false };
    NotificationObserver m_statusBarObserver;
};
