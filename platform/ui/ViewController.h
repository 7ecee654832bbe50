#pragma once

// ViewController manages one screen: it makes its view on first use (loadView, then
// viewDidLoad), hears when the view appears and disappears (viewWillAppear / viewDidAppear /
// viewWillDisappear / viewDidDisappear, driven by whoever shows it: the window, a navigation
// controller, a modal presentation) and is told about memory warnings. On a memory warning a
// controller whose view is loaded but not on screen lets the view go and gets viewDidUnload;
// the view is made again on next use.
//
// A controller owns its view and the controller it presents modally; the links to its parent
// and to its presenter are non-owning. dismiss… may run from a callback of the presented
// screen itself: the controllers involved are kept alive until the dismissal is over.

#include "platform/core/NotificationCenter.h"
#include "platform/ui/InterfaceOrientation.h"
#include "platform/ui/Responder.h"

#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class View;
class NavigationController;
class NavigationItem;
class BarButtonItem;

class ViewController : public Responder {
public:
    ViewController();
    ~ViewController() override;

    // The view, loaded on first use.
    std::shared_ptr<View> view();
    std::shared_ptr<View> viewIfLoaded() const { return m_view; }
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(const std::shared_ptr<View>& view);

    // Makes the view; the default is a plain view filling the application frame.
    virtual void loadView();
    virtual void viewDidLoad() { }
    virtual void viewDidUnload() { }
    virtual void viewWillAppear(bool) { }
    virtual void viewDidAppear(bool) { }
    virtual void viewWillDisappear(bool) { }
    virtual void viewDidDisappear(bool) { }
    virtual void didReceiveMemoryWarning();
    // Rotation, with the phone's numbering (InterfaceOrientation): a screen is portrait only
    // unless it says otherwise. The calls of a turn, in order: willRotate… before anything
    // moves, willAnimateRotation… inside the turn's animation (frames set there animate with
    // it), didRotate… after it (see InterfaceRotation).
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) const { return orientation == int(InterfaceOrientation::Portrait); }
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation, double /*duration*/) { }
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double /*duration*/) { }
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation) { }
    // The interface orientation now (the status bar's).
    static InterfaceOrientation interfaceOrientation();

    // A screen that lies under the status bar (and under translucent bars): in a navigation
    // controller it gets the whole screen, so hiding the status bar leaves no band above it.
    bool wantsFullScreenLayout() const { return m_wantsFullScreenLayout; }
    void setWantsFullScreenLayout(bool wants) { m_wantsFullScreenLayout = wants; }

    const std::string& title() const { return m_title; }
    virtual void setTitle(const std::string& title);

    // Editing mode (table screens).
    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing, bool animated);

    // Containment.
    std::shared_ptr<ViewController> parentViewController() const;
    // Set by containers; the container clears it when it lets the screen go or goes itself.
    void setParentViewController(ViewController* parent) { m_parent = parent; }
    ViewController* parentViewControllerPointer() const { return m_parent; }
    std::shared_ptr<NavigationController> navigationController() const;

    // What the navigation controller shows for this screen.
    std::shared_ptr<NavigationItem> navigationItem();
    const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return m_toolbarItems; }
    void setToolbarItems(const std::vector<std::shared_ptr<BarButtonItem>>& items, bool animated = false);
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBarWhenPushed; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBarWhenPushed = hides; }
    // A bar button that switches editing mode ("Edit" / "Done").
    std::shared_ptr<BarButtonItem> editButtonItem();

    // The size the screen asks for when it is shown in a popover. The phone shows no popovers;
    // the value is kept so that a screen sized for a larger device says what it needs.
    const QSizeF& contentSizeForViewInPopover() const { return m_contentSizeForViewInPopover; }
    void setContentSizeForViewInPopover(const QSizeF& size) { m_contentSizeForViewInPopover = size; }
    // The platform's size for a screen that names none.
    static constexpr QSizeF defaultContentSizeForViewInPopover { 320, 1100 };

    // Modal presentation: the presented screen covers the application frame, sliding up from
    // the bottom when animated.
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated, std::function<void()> completion = {});
    void presentModalViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // Sent to the presenter or to the presented screen: the presented screen goes away.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    void dismissModalViewControllerAnimated(bool animated);
    std::shared_ptr<ViewController> presentedViewController() const { return m_presented; }
    std::shared_ptr<ViewController> modalViewController() const { return m_presented; }
    std::shared_ptr<ViewController> presentingViewController() const { return m_presenting.lock(); }
    // The phone's duration of the modal slide.
    static constexpr double modalTransitionDuration = 0.4;

    // Appearance transitions, for containers: will… now, did… at endAppearanceTransition.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    bool isAppearing() const { return m_appearanceState == AppearanceState::Appeared || m_appearanceState == AppearanceState::Appearing; }

    std::shared_ptr<Responder> nextResponder() const override;
    std::shared_ptr<ViewController> sharedController() { return std::static_pointer_cast<ViewController>(shared_from_this()); }

private:
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };
    void releaseViewIfHidden();

    std::shared_ptr<View> m_view;
    std::string m_title;
    bool m_editing { false };
    bool m_hidesBottomBarWhenPushed { false };
    bool m_wantsFullScreenLayout { false };
    ViewController* m_parent { nullptr };
    std::shared_ptr<NavigationItem> m_navigationItem;
    std::vector<std::shared_ptr<BarButtonItem>> m_toolbarItems;
    std::shared_ptr<BarButtonItem> m_editButtonItem;
    QSizeF m_contentSizeForViewInPopover { defaultContentSizeForViewInPopover };
    std::shared_ptr<ViewController> m_presented;
    std::weak_ptr<ViewController> m_presenting;
    AppearanceState m_appearanceState { AppearanceState::Disappeared };
    bool m_transitionAnimated { false };
    NotificationObserver m_memoryWarningObserver;
};
