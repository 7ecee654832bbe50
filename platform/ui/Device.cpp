/*
 * Keeps the device orientation in one process-wide value that starts at portrait. setOrientation
 * posts the change notification only when the value actually changes, and reset returns to
 * portrait without posting. turned steps a quarter turn around a fixed anticlockwise ring of four
 * orientations.
 */
#include "platform/ui/Device.h"

#include "platform/core/NotificationCenter.h"

namespace {
DeviceOrientation& current()
{
    static DeviceOrientation orientation = DeviceOrientation::Portrait;
    return orientation;
}
}

DeviceOrientation Device::orientation() { return current(); }

void Device::setOrientation(DeviceOrientation orientation)
{
    if (orientation == current())
        return;
    current() = orientation;
    NotificationCenter::defaultCenter().post(orientationDidChangeNotification);
}

DeviceOrientation Device::turned(DeviceOrientation from, Turn turn)
{
    // Anticlockwise the bottom edge goes to the right: portrait, landscape left (3), upside
    // down, landscape right (4).
    static constexpr DeviceOrientation anticlockwise[] = { DeviceOrientation::Portrait, DeviceOrientation::LandscapeLeft,
        DeviceOrientation::PortraitUpsideDown, DeviceOrientation::LandscapeRight };
    // Orientations that are not in the ring leave index at 0, so they turn as portrait does.
    int index = 0;
    for (int i = 0; i < 4; ++i)
        if (anticlockwise[i] == from)
            index = i;
    // Left adds one step and Right adds three, which is one step back modulo 4: from LandscapeLeft
    // (index 1), Right gives (1 + 3) % 4 = 0, portrait.
    return anticlockwise[(index + (turn == Turn::Left ? 1 : 3)) % 4];
}

void Device::reset() { current() = DeviceOrientation::Portrait; }
