/*
 * Finds the screens that take part in a turn and carries the turn out. turningWindows picks the
 * normal-level windows, and windowController and presentedOver walk from each window's screen up
 * through the screens shown over it. That walk gives both the front screen and the list of turning
 * screens. followDeviceOrientation and attemptRotationToAllowedOrientation ask the front screen
 * whether and where to turn, then call rotate, which sends the will, animate and did messages
 * around the status bar change. A module-wide flag and a generation counter keep turns from
 * overlapping.
 */
#include "platform/ui/InterfaceRotation.h"

#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <array>

namespace {
// Bumped by every turn and by reset(): the completion of a turn that a test reset left
// behind must not clear the flag of a later one.
unsigned g_rotationGeneration = 0;
// Set from the first will-rotate message until the completion of the latest turn clears it. While
// it is set, both asking entry points return at once, so a device turn during an animation is
// picked up only by the completion's follow-up.
bool g_rotating = false;

// A window's screen is its root controller, otherwise the controller of its topmost visible
// subview that has one. The subviews are searched from the last back, hidden ones are skipped, and
// null means the window shows no screen.
std::shared_ptr<ViewController> windowController(const Window& window)
{
    if (auto root = window.rootViewController())
        return root;
    auto& subviews = window.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (!(*it)->isHidden())
            if (auto controller = (*it)->viewController())
                return controller;
    return nullptr;
}

// What a screen shows over itself: its own presented screen, or one presented by the top
// screen of a navigation controller.
std::shared_ptr<ViewController> presentedOver(const ViewController& controller)
{
    if (auto presented = controller.presentedViewController())
        return presented;
    if (auto* navigation = dynamic_cast<const NavigationController*>(&controller))
        if (auto top = navigation->topViewController())
            return top->presentedViewController();
    return nullptr;
}

std::vector<std::shared_ptr<Window>> turningWindows()
{
    std::vector<std::shared_ptr<Window>> result;
    for (auto& window : Application::shared().windows())
        if (window->windowLevel() == Window::levelNormal)
            result.push_back(window);
    return result;
}

bool allows(const std::shared_ptr<ViewController>& front, InterfaceOrientation orientation)
{
    // With no screen on show (before the first one comes, or a screen that is a bare view)
    // there is nobody to allow a turn: the interface stays as it is until a screen answers.
    return front && front->shouldAutorotateToInterfaceOrientation(int(orientation));
}
}

// Windows are searched from the last to the first, and one without a screen is passed over rather
// than ending the search. The presented chain is then followed to its end.
std::shared_ptr<ViewController> InterfaceRotation::frontViewController()
{
    auto windows = turningWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        auto front = windowController(**it);
        if (!front)
            continue;
        while (auto presented = presentedOver(*front))
            front = presented;
        return front;
    }
    return nullptr;
}

std::vector<std::shared_ptr<ViewController>> InterfaceRotation::turningViewControllers()
{
    std::vector<std::shared_ptr<ViewController>> result;
    for (auto& window : turningWindows())
        for (auto controller = windowController(*window); controller; controller = presentedOver(*controller))
            result.push_back(controller);
    return result;
}

bool InterfaceRotation::isRotating() { return g_rotating; }

void InterfaceRotation::followDeviceOrientation(Animated animated)
{
    int device = int(Device::orientation());
    if (!isValidInterfaceOrientation(device) || g_rotating)
        return;
    auto to = InterfaceOrientation(device);
    if (to == Application::shared().statusBarOrientation() || !allows(frontViewController(), to))
        return;
    rotate(to, animated);
}

// Choices in order: the device's orientation when it is valid and allowed; else the current
// orientation if it is still allowed, with no turn; else the first allowed orientation in the
// preferred list. Example: the device lies face up (5, not valid) and the interface is in
// landscape right. A new front screen that allows only portrait skips the first branch and refuses
// current, so Portrait is chosen. When the front screen allows nothing, nothing turns.
void InterfaceRotation::attemptRotationToAllowedOrientation(Animated animated)
{
    if (g_rotating)
        return;
    auto front = frontViewController();
    if (!front)
        return;
    auto current = Application::shared().statusBarOrientation();
    int device = int(Device::orientation());
    if (isValidInterfaceOrientation(device) && allows(front, InterfaceOrientation(device))) {
        if (InterfaceOrientation(device) != current)
            rotate(InterfaceOrientation(device), animated);
        return;
    }
    if (allows(front, current))
        return;
    static constexpr std::array preferred { InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeRight,
        InterfaceOrientation::LandscapeLeft, InterfaceOrientation::PortraitUpsideDown };
    for (auto orientation : preferred)
        if (allows(front, orientation)) {
            rotate(orientation, animated);
            return;
        }
}

void InterfaceRotation::rotate(InterfaceOrientation to, Animated animated)
{
    auto& application = Application::shared();
    const InterfaceOrientation from = application.statusBarOrientation();
    if (to == from)
        return;
    // Two landscapes or two portraits are half a turn apart. Portrait to upside down lasts 0.6 s,
    // portrait to either landscape 0.3 s, and without animation the duration is 0.
    const bool halfTurn = isLandscape(from) == isLandscape(to);
    const double duration = animated == Animated::Yes ? quarterTurnDuration * (halfTurn ? 2 : 1) : 0;
    // Taken before the status bar changes, so the same screens get all three messages and windows
    // are matched by the old screen size.
    const QSizeF oldScreen = Screen::bounds().size();
    auto controllers = turningViewControllers();
    auto windows = turningWindows();

    g_rotating = true;
    const unsigned generation = ++g_rotationGeneration;
    for (auto& controller : controllers)
        controller->willRotateToInterfaceOrientation(to, duration);
    application.setStatusBarOrientation(to);

    auto animations = [&] {
        const QRectF screen = Screen::bounds();
        // Only windows exactly the old screen's size take the new bounds; other windows keep their
        // frames.
        for (auto& window : application.windows())
            if (window->frame().size() == oldScreen)
                window->setFrame(screen);
        for (auto& window : windows) {
            for (auto controller = windowController(*window); controller; controller = presentedOver(*controller)) {
                const QRectF area = controller->wantsFullScreenLayout() ? Screen::bounds() : Screen::applicationFrame();
                // Only a view sitting directly in the window is framed, moved into the window's
                // coordinates by subtracting the window's origin.
                if (auto view = controller->viewIfLoaded(); view && view->superviewPointer() == window.get())
                    view->setFrame(area.translated(-window->frame().topLeft()));
            }
        }
        for (auto& controller : controllers)
            controller->willAnimateRotationToInterfaceOrientation(to, duration);
    };
    // Copies what it needs, since it may run after rotate returns. Screens of a turn superseded by
    // reset() or a newer turn still get didRotate, but the flag and the follow-up belong to the
    // latest turn only.
    auto completion = [controllers, from, generation](bool) {
        for (auto& controller : controllers)
            controller->didRotateFromInterfaceOrientation(from);
        if (generation != g_rotationGeneration)
            return;
        g_rotating = false;
        // The device may have turned again while this turn ran.
        followDeviceOrientation();
    };
    if (duration > 0) {
        View::animateWithDuration(duration, 0, AnimationOptionNone, animations, completion);
    } else {
        View::performWithoutAnimation(animations);
        completion(true);
    }
}

// A turn still running will then leave the flag and the follow-up alone when it completes.
void InterfaceRotation::reset()
{
    ++g_rotationGeneration;
    g_rotating = false;
}
