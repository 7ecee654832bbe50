#pragma once

// The device's physical orientation. Turning it (the window host's key chord, the test driver,
// a scripted start) posts the device-orientation notification; the interface follows when the
// front screen allows the new orientation (see InterfaceRotation). Face up and face down are
// orientations of the device only: the interface stays as it is.

#include "platform/ui/InterfaceOrientation.h"

class Device {
public:
    static constexpr const char* orientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

    enum class Turn { Left, Right };

    static DeviceOrientation orientation();
    // Posts the notification when the orientation changes.
    static void setOrientation(DeviceOrientation orientation);
    // The orientation a quarter turn of the device away: Left is anticlockwise as the user
    // looks at the screen. Face up, face down and unknown turn as portrait does.
    static DeviceOrientation turned(DeviceOrientation from, Turn turn);

    // Tests: back to portrait without a notification.
    static void reset();
};
