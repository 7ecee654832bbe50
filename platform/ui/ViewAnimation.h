#pragma once

// The animation engine behind View's animation blocks. As on the phone, a property set inside
// an animation block takes its new (model) value at once; what is drawn is the presentation
// value, interpolated from the clock (Clock::now()) between the old and the new value over the
// block's delay and duration. When the duration has passed, the block's completion and
// did-stop callbacks run once, from a Timer, with a finished flag that is false when one of its
// property animations was replaced or cancelled before its end.
//
// Animated properties: center, bounds, alpha, transform and background colour. A property set
// outside a block (or with animations disabled) jumps, cancelling its running animation.
// Without "begin from current state" a new animation of a property starts from its previous
// model value; with it, from the value drawn at that moment.

#include "platform/core/Value.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <functional>
#include <memory>
#include <string>
#include <variant>

class View;

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// Options of the block-style animation calls; they combine with |.
enum AnimationOptions : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionAllowUserInteraction = 1u << 1,
    AnimationOptionBeginFromCurrentState = 1u << 2,
    AnimationOptionCurveEaseInOut = 0u << 16,
    AnimationOptionCurveEaseIn = 1u << 16,
    AnimationOptionCurveEaseOut = 2u << 16,
    AnimationOptionCurveLinear = 3u << 16,
};

enum class AnimatedProperty { Center, Bounds, Alpha, Transform, BackgroundColor };
using AnimatedValue = std::variant<double, QPointF, QRectF, QTransform, QColor>;

using AnimationCompletion = std::function<void(bool finished)>;
using AnimationDidStop = std::function<void(const std::string& animationID, bool finished, const Value& context)>;
using AnimationWillStart = std::function<void(const std::string& animationID, const Value& context)>;

class AnimationGroup;

struct PropertyAnimation {
    AnimatedProperty property { AnimatedProperty::Alpha };
    AnimatedValue from;
    AnimatedValue to;
    double start { 0 };
    double duration { 0 };
    AnimationCurve curve { AnimationCurve::EaseInOut };
    std::shared_ptr<AnimationGroup> group;
};

class ViewAnimation {
public:
    static void beginAnimations(const std::string& animationID, const Value& context);
    static void commitAnimations();
    static void setDuration(double seconds);
    static void setDelay(double seconds);
    static void setCurve(AnimationCurve curve);
    static void setBeginsFromCurrentState(bool fromCurrent);
    static void setDidStop(AnimationDidStop callback);
    static void setWillStart(AnimationWillStart callback);
    static void setCompletion(AnimationCompletion completion);

    static void setEnabled(bool enabled);
    static bool isEnabled();
    static bool isInsideAnimationBlock();

    // Animation blocks whose callbacks are still to run, or property animations still moving.
    static bool hasActiveAnimations();
    // Tests: forgets every open block and pending callback (the manual clock starts afresh).
    static void reset();

    // Called by View before it stores a new model value.
    static void propertyWillChange(const View& view, AnimatedProperty property, const AnimatedValue& oldModel, const AnimatedValue& newModel);
    // The value drawn now for a property whose model value is `model`.
    static AnimatedValue presentationValue(const View& view, AnimatedProperty property, const AnimatedValue& model);
    // Drops every animation of the view (it leaves the screen for good); their blocks finish with false.
    static void cancelAll(const View& view);

    static AnimatedValue interpolate(const AnimatedValue& from, const AnimatedValue& to, double progress);
    static double curveValue(AnimationCurve curve, double t);
};
