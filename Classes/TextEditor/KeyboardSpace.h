#pragma once

// The editors make room for the keyboard by changing the height of their text view, animated
// from wherever a running change has got to, so quick focus changes never jump.

#include <memory>

class View;

class KeyboardSpace {
public:
    // Adds `heightChange` points (negative: takes them away) to the view's height over `duration`.
    static void changeHeight(const std::shared_ptr<View>& view, double heightChange, double duration);
};
