/*
 * Runs the block-based property animation engine behind View. beginAnimations pushes a block of
 * settings onto a stack, the setters change the innermost block, and commitAnimations pops it.
 * While a block is open and animations are enabled, propertyWillChange records a PropertyAnimation
 * on the view for each model change, and presentationValue drops ended animations and interpolates
 * the running one along its timing curve. Completion and did-stop callbacks live in a shared group
 * that a single-shot timer finishes after the block's delay plus duration. A group is marked
 * unfinished when one of its still-running animations is replaced or cancelled. All of this state
 * sits in one process-wide engine.
 */
#include "platform/ui/ViewAnimation.h"

#include "platform/core/Clock.h"
#include "platform/core/Timer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <QEasingCurve>
#include <algorithm>
#include <cmath>

// One committed animation block: its callbacks and whether all its animations ran to the end.
class AnimationGroup {
public:
    std::string animationID;
    Value context;
    AnimationCompletion completion;
    AnimationDidStop didStop;
    // Starts true and is cleared only when one of the group's animations is cut off while still
    // running, either replaced in propertyWillChange or dropped by cancelAll.
    bool finished { true };
};

namespace {

// The phone's default duration of an animation block.
constexpr double defaultDuration = 0.2;

// Settings of one open block; its group is shared with every PropertyAnimation the block creates,
// so those animations can mark it unfinished.
struct BlockSettings {
    std::shared_ptr<AnimationGroup> group;
    double duration { defaultDuration };
    double delay { 0 };
    AnimationCurve curve { AnimationCurve::EaseInOut };
    bool beginsFromCurrentState { false };
    AnimationWillStart willStart;
};

// blocks is a stack, where nested beginAnimations calls push and commitAnimations pops the
// innermost; active holds committed groups whose timer has not fired yet.
struct EngineState {
    std::vector<BlockSettings> blocks;
    std::vector<std::shared_ptr<AnimationGroup>> active;
    bool enabled { true };
    // When the last property animation started so far ends; the screen is redrawn until then.
    double latestEnd { 0 };
};

EngineState& state()
{
    static EngineState engine;
    return engine;
}

// Returns the block that new property changes animate in. It returns null when no block is open or
// animations are disabled, so changes made then take effect at once.
BlockSettings* currentBlock()
{
    auto& engine = state();
    if (engine.blocks.empty() || !engine.enabled)
        return nullptr;
    return &engine.blocks.back();
}

// Does nothing if the group is no longer in active (already finished, or dropped by reset()), so
// its callbacks run at most once.
void finishGroup(const std::shared_ptr<AnimationGroup>& group)
{
    auto& active = state().active;
    auto it = std::find(active.begin(), active.end(), group);
    if (it == active.end())
        return;
    active.erase(it);
    Screen::setNeedsDisplay();
    // The callbacks go with this call: views still holding the group must not keep alive what
    // the callbacks captured.
    auto completion = std::move(group->completion);
    auto didStop = std::move(group->didStop);
    group->completion = nullptr;
    group->didStop = nullptr;
    // completion gets only the finished flag; didStop also gets the block's id and context.
    if (completion)
        completion(group->finished);
    if (didStop)
        didStop(group->animationID, group->finished, group->context);
}

// An animation counts as running from the moment it is recorded until start plus duration, so one
// still waiting out its delay is not pruned.
bool isRunning(const PropertyAnimation& animation, double now) { return now < animation.start + animation.duration; }

double lerp(double a, double b, double t) { return a + (b - a) * t; }

struct Decomposed {
    double scaleX { 1 };
    double scaleY { 1 };
    double angle { 0 };
    double dx { 0 };
    double dy { 0 };
};

// Scale, rotation and translation of an affine transform (shear is not animated).
Decomposed decompose(const QTransform& t)
{
    Decomposed d;
    d.scaleX = std::hypot(t.m11(), t.m12());
    d.angle = std::atan2(t.m12(), t.m11());
    double determinant = t.m11() * t.m22() - t.m12() * t.m21();
    d.scaleY = d.scaleX != 0 ? determinant / d.scaleX : std::hypot(t.m21(), t.m22());
    d.dx = t.dx();
    d.dy = t.dy();
    return d;
}

// The operations build a mapping that scales a point first, then rotates it, then translates it,
// which inverts decompose for transforms without shear.
QTransform compose(const Decomposed& d)
{
    QTransform t;
    t.translate(d.dx, d.dy);
    t.rotateRadians(d.angle);
    t.scale(d.scaleX, d.scaleY);
    return t;
}

}

// Each block gets a fresh group; duration, delay and curve start at the BlockSettings defaults
// (0.2 s, no delay, ease-in-out).
void ViewAnimation::beginAnimations(const std::string& animationID, const Value& context)
{
    BlockSettings block;
    block.group = std::make_shared<AnimationGroup>();
    block.group->animationID = animationID;
    block.group->context = context;
    state().blocks.push_back(std::move(block));
}

// A commit with no open block is ignored. willStart runs at commit time.
void ViewAnimation::commitAnimations()
{
    auto& engine = state();
    if (engine.blocks.empty())
        return;
    BlockSettings block = std::move(engine.blocks.back());
    engine.blocks.pop_back();
    auto group = block.group;
    if (block.willStart)
        block.willStart(group->animationID, group->context);
    Screen::setNeedsDisplay();
    // A group with no callbacks is never tracked in active, so hasActiveAnimations then relies on
    // latestEnd alone.
    if (!group->completion && !group->didStop)
        return; // nothing to report; the property animations run from the clock on their own
    engine.active.push_back(group);
    // The timer waits for the block's delay plus duration; for example, 0.1 + 0.2 finishes the
    // group after 0.3 s.
    Timer::singleShot(std::max(0.0, block.duration + block.delay), [group] { finishGroup(group); });
}

// This setter and the ones below change only the innermost open block and do nothing outside a
// block; negative times are clamped to zero.
void ViewAnimation::setDuration(double seconds)
{
    if (!state().blocks.empty())
        state().blocks.back().duration = std::max(0.0, seconds);
}

void ViewAnimation::setDelay(double seconds)
{
    if (!state().blocks.empty())
        state().blocks.back().delay = std::max(0.0, seconds);
}

void ViewAnimation::setCurve(AnimationCurve curve)
{
    if (!state().blocks.empty())
        state().blocks.back().curve = curve;
}

void ViewAnimation::setBeginsFromCurrentState(bool fromCurrent)
{
    if (!state().blocks.empty())
        state().blocks.back().beginsFromCurrentState = fromCurrent;
}

// The callbacks are stored on the group, which outlives the block, while willStart stays on the
// settings because commit consumes it.
void ViewAnimation::setDidStop(AnimationDidStop callback)
{
    if (!state().blocks.empty())
        state().blocks.back().group->didStop = std::move(callback);
}

void ViewAnimation::setWillStart(AnimationWillStart callback)
{
    if (!state().blocks.empty())
        state().blocks.back().willStart = std::move(callback);
}

void ViewAnimation::setCompletion(AnimationCompletion completion)
{
    if (!state().blocks.empty())
        state().blocks.back().group->completion = std::move(completion);
}

void ViewAnimation::setEnabled(bool enabled) { state().enabled = enabled; }
bool ViewAnimation::isEnabled() { return state().enabled; }
bool ViewAnimation::isInsideAnimationBlock() { return !state().blocks.empty(); }
// True while a group waits for its timer or a recorded property animation still has time left.
bool ViewAnimation::hasActiveAnimations() { return !state().active.empty() || Clock::now() < state().latestEnd; }

// Pending timers still fire later, but finishGroup no longer finds their groups, so no callback
// runs.
void ViewAnimation::reset()
{
    auto& engine = state();
    engine.blocks.clear();
    engine.active.clear();
    engine.latestEnd = 0;
    engine.enabled = true;
}

// Keeps at most one animation per property on a view. Any existing one is removed, and its group
// is marked unfinished if it was still running. With beginsFromCurrentState the new animation
// starts from the value being drawn, not from the old model value.
void ViewAnimation::propertyWillChange(const View& view, AnimatedProperty property, const AnimatedValue& oldModel, const AnimatedValue& newModel)
{
    auto& animations = view.m_animations;
    double now = Clock::now();
    auto existing = std::find_if(animations.begin(), animations.end(), [&](auto& a) { return a.property == property; });
    BlockSettings* block = currentBlock();
    AnimatedValue from = oldModel;
    if (existing != animations.end()) {
        if (block && block->beginsFromCurrentState)
            from = presentationValue(view, property, oldModel);
        // presentationValue may have pruned it.
        existing = std::find_if(animations.begin(), animations.end(), [&](auto& a) { return a.property == property; });
        if (existing != animations.end()) {
            if (isRunning(*existing, now) && existing->group)
                existing->group->finished = false;
            animations.erase(existing);
        }
    }
    // With no block, or with zero duration and zero delay, the new value shows at once; any
    // earlier animation of the property has still been removed.
    if (!block || (block->duration <= 0 && block->delay <= 0))
        return;
    PropertyAnimation animation;
    animation.property = property;
    animation.from = from;
    animation.to = newModel;
    // Example: with now 10, delay 0.5 and duration 0.2, the animation runs from 10.5 to 10.7, and
    // latestEnd becomes at least 10.7.
    animation.start = now + block->delay;
    animation.duration = block->duration;
    animation.curve = block->curve;
    animation.group = block->group;
    state().latestEnd = std::max(state().latestEnd, animation.start + animation.duration);
    animations.push_back(std::move(animation));
}

AnimatedValue ViewAnimation::presentationValue(const View& view, AnimatedProperty property, const AnimatedValue& model)
{
    auto& animations = view.m_animations;
    double now = Clock::now();
    // Prunes ended animations of every property of the view, not just the one asked for.
    std::erase_if(animations, [&](const PropertyAnimation& a) { return !isRunning(a, now); });
    auto it = std::find_if(animations.begin(), animations.end(), [&](auto& a) { return a.property == property; });
    if (it == animations.end())
        return model;
    // During the delay, or with zero duration, the start value is shown.
    if (now <= it->start || it->duration <= 0)
        return it->from;
    // Example: with start 10, duration 0.2 and now 10.1, progress is 0.5 before the curve is
    // applied.
    double progress = curveValue(it->curve, (now - it->start) / it->duration);
    return interpolate(it->from, it->to, progress);
}

// Marks the groups of running animations unfinished; afterwards the view presents its model
// values.
void ViewAnimation::cancelAll(const View& view)
{
    double now = Clock::now();
    for (auto& animation : view.m_animations)
        if (animation.group && isRunning(animation, now))
            animation.group->finished = false;
    view.m_animations.clear();
}

double ViewAnimation::curveValue(AnimationCurve curve, double t)
{
    // Clamped so presentation never overshoots the end values; EaseInOut and any curve value not
    // listed in the switch use the ease-in-out curve.
    t = std::clamp(t, 0.0, 1.0);
    // The phone's timing functions are cubic Bézier curves.
    static const QEasingCurve easeInOut = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    static const QEasingCurve easeIn = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
        return c;
    }();
    static const QEasingCurve easeOut = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    switch (curve) {
    case AnimationCurve::Linear:
        return t;
    case AnimationCurve::EaseIn:
        return easeIn.valueForProgress(t);
    case AnimationCurve::EaseOut:
        return easeOut.valueForProgress(t);
    case AnimationCurve::EaseInOut:
        break;
    }
    return easeInOut.valueForProgress(t);
}

AnimatedValue ViewAnimation::interpolate(const AnimatedValue& from, const AnimatedValue& to, double t)
{
    // Values of different kinds do not blend, so the result jumps to the target.
    if (from.index() != to.index())
        return to;
    if (auto* a = std::get_if<double>(&from))
        return lerp(*a, std::get<double>(to), t);
    if (auto* a = std::get_if<QPointF>(&from)) {
        const QPointF& b = std::get<QPointF>(to);
        return QPointF(lerp(a->x(), b.x(), t), lerp(a->y(), b.y(), t));
    }
    if (auto* a = std::get_if<QRectF>(&from)) {
        const QRectF& b = std::get<QRectF>(to);
        return QRectF(lerp(a->x(), b.x(), t), lerp(a->y(), b.y(), t), lerp(a->width(), b.width(), t), lerp(a->height(), b.height(), t));
    }
    if (auto* a = std::get_if<QColor>(&from)) {
        const QColor& b = std::get<QColor>(to);
        // Colours are blended channel by channel in RGBA floating point.
        return QColor::fromRgbF(float(lerp(a->redF(), b.redF(), t)), float(lerp(a->greenF(), b.greenF(), t)),
            float(lerp(a->blueF(), b.blueF(), t)), float(lerp(a->alphaF(), b.alphaF(), t)));
    }
    Decomposed a = decompose(std::get<QTransform>(from));
    Decomposed b = decompose(std::get<QTransform>(to));
    // remainder maps the angle change into [-π, π], so the rotation takes the short way; for
    // example, going from 350° to 10° turns +20° rather than −340°.
    double angleDelta = std::remainder(b.angle - a.angle, 2 * M_PI);
    Decomposed mid { lerp(a.scaleX, b.scaleX, t), lerp(a.scaleY, b.scaleY, t), a.angle + angleDelta * t, lerp(a.dx, b.dx, t), lerp(a.dy, b.dy, t) };
    return compose(mid);
}
