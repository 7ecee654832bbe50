#pragma once

// Turns the interface as the phone does. The device turning (Device) or a new front screen
// (a push, a pop, a presentation, a dismissal) makes the platform ask the front screen —
// the deepest screen presented over the front window's screen, or a navigation controller's
// top screen — shouldAutorotateToInterfaceOrientation: with the phone's numbering. When it
// allows the device's orientation the interface turns to it; when the front screen does not
// allow the interface's current orientation the interface turns to one it allows. With no
// front screen the interface does not turn: the first screen to come is asked (Window).
//
// A turn, in order: every turning screen gets willRotateToInterfaceOrientation:duration:; the
// status bar orientation takes the new value (the screen's bounds become 480 x 320 in the
// landscapes, the window host follows); inside one view animation the windows take the
// screen's bounds (their subviews follow their autoresizing masks), the screens' views take
// the application frame and the screens get willAnimateRotationToInterfaceOrientation:duration:;
// after the animation they get didRotateFromInterfaceOrientation: with the old orientation.
// A quarter turn lasts 0.3 s and a half turn 0.6 s. A screen that refuses keeps the interface
// where it is and nothing is sent.
//
// Turning screens: per window on screen at the normal level, its root controller (or the
// controller of its topmost controller-backed subview, as the phone's applications add their
// navigation controller's view directly) followed by the screens presented over it.

#include "platform/ui/InterfaceOrientation.h"

#include <memory>
#include <vector>

class ViewController;

class InterfaceRotation {
public:
    static constexpr double quarterTurnDuration = 0.3;

    enum class Animated { No, Yes };

    // The device turned: the interface follows when the front screen allows it.
    static void followDeviceOrientation(Animated animated = Animated::Yes);
    // The front screen changed: turns to the device's orientation when it allows that, else
    // away from a current orientation it does not allow (portrait first).
    static void attemptRotationToAllowedOrientation(Animated animated = Animated::Yes);
    // Turns the interface without asking the screens (the two calls above ask first).
    static void rotate(InterfaceOrientation to, Animated animated);

    static std::shared_ptr<ViewController> frontViewController();
    static std::vector<std::shared_ptr<ViewController>> turningViewControllers();
    static bool isRotating();

    // Tests: forgets a turn in progress.
    static void reset();
};
