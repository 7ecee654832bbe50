#pragma once

// The editors make room for the keyboard by changing the height of their text view, or by
// moving their table up, animated from wherever a running change has got to, so quick focus
// changes never jump.

#include <functional>
#include <memory>

class QRectF;
class View;

class KeyboardSpace {
public:
    // Adds `heightChange` points (negative: takes them away) to the view's height over `duration`.
    static void changeHeight(const std::shared_ptr<View>& view, double heightChange, double duration);
    // Moves the view down by `verticalChange` points (negative: up) over `duration`.
    static void moveVertically(const std::shared_ptr<View>& view, double verticalChange, double duration);

private:
    static void changeFrame(const std::shared_ptr<View>& view, double duration, const std::function<void(QRectF&)>& change);
};
