#pragma once

// The phone's numbering of orientations, used everywhere a number travels (the rotation
// questions to screens, the page view's own turning, the start orientation of a scripted run):
// 1 portrait, 2 upside down, 3 and 4 the two landscapes; the device adds 5 and 6 (face up and
// face down), which never turn the interface. Interface landscape 3 is device landscape 3: the
// device turned a quarter to the left shows the interface turned a quarter to the right, and
// the two enums name each side from their own point of view.

enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

enum class DeviceOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, FaceUp = 5, FaceDown = 6 };

inline bool isLandscape(InterfaceOrientation orientation)
{
    return orientation == InterfaceOrientation::LandscapeLeft || orientation == InterfaceOrientation::LandscapeRight;
}

inline bool isPortrait(InterfaceOrientation orientation) { return !isLandscape(orientation); }

// Whether a number names an interface orientation (1 to 4).
inline bool isValidInterfaceOrientation(int orientation) { return orientation >= 1 && orientation <= 4; }

// The rule of screens that turn every way but upside down, as a phone's reading screens do.
inline bool isUprightOrLandscape(int orientation)
{
    return isValidInterfaceOrientation(orientation) && InterfaceOrientation(orientation) != InterfaceOrientation::PortraitUpsideDown;
}
