/*
 * Implements the view tree and its geometry. Each view stores a center, bounds and transform; the
 * frame is derived from them, and animatable setters report each change to ViewAnimation before
 * storing it. Tree changes run the move and window hooks in a fixed order. Layout requests are
 * collected in one global queue and run once per main run loop turn. Hit-testing goes from front
 * to back, and coordinate conversion goes through each view's transform to the window.
 */
#include "platform/ui/View.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace {

// The one deferred layout pass: views that asked for layout since the last pass, run from
// the main run loop once per turn however many requests came in.
struct LayoutQueue {
    // Weak pointers, so a view freed before the pass is skipped. A view may be listed more than
    // once; after its first layoutIfNeeded clears the flag, the later entries only walk its
    // subviews.
    std::vector<std::weak_ptr<View>> pending;
    // True while a pass is dispatched but has not yet run, so requests in between dispatch nothing
    // more.
    bool scheduled { false };
};

LayoutQueue& layoutQueue()
{
    static LayoutQueue queue;
    return queue;
}

void runLayoutPass()
{
    auto& queue = layoutQueue();
    // Reset before any layout runs, so a request made during the pass goes into a fresh list and
    // schedules the next pass.
    queue.scheduled = false;
    auto pending = std::move(queue.pending);
    // A moved-from vector is valid but unspecified, so it is emptied explicitly.
    queue.pending.clear();
    for (auto& weak : pending) {
        if (auto view = weak.lock())
            view->layoutIfNeeded();
    }
}

// Views fainter than this get no touches, nor do their subviews: alpha 0.005 is skipped.
constexpr double hitTestAlphaThreshold = 0.01;

}

// The bounds origin starts at zero, so with the identity transform frame() returns the given
// frame.
View::View(const QRectF& frame)
    : m_center(frame.center())
    , m_bounds(QPointF(0, 0), frame.size())
{
}

View::~View()
{
    ViewAnimation::cancelAll(*this);
    // Subviews hold a raw pointer to their superview, which is cleared here so they do not keep
    // pointing at a freed view.
    for (auto& subview : m_subviews)
        subview->m_superview = nullptr;
    for (auto& recognizer : m_gestureRecognizers)
        recognizer->setView(nullptr);
}

QRectF View::frame() const
{
    // A bounds-sized rect centred on the origin is transformed, then moved to the center. Bounds
    // 100×40 at center (60, 30) with no transform give frame (10, 10, 100, 40); with a rotation
    // the frame is the bounding box.
    QRectF local(-m_bounds.width() / 2, -m_bounds.height() / 2, m_bounds.width(), m_bounds.height());
    return m_transform.mapRect(local).translated(m_center);
}

void View::setFrame(const QRectF& frame)
{
    setCenter(frame.center());
    // With a non-identity transform, the frame is a bounding box and does not give the size, so
    // only the center moves.
    if (m_transform.isIdentity())
        setBounds(QRectF(m_bounds.topLeft(), frame.size()));
}

void View::setBounds(const QRectF& bounds)
{
    // An unchanged value starts no animation and requests no layout.
    if (bounds == m_bounds)
        return;
    ViewAnimation::propertyWillChange(*this, AnimatedProperty::Bounds, m_bounds, bounds);
    applyBounds(bounds);
}

void View::applyBounds(const QRectF& bounds)
{
    QSizeF oldSize = m_bounds.size();
    m_bounds = bounds;
    // An origin-only change, as when scrolling, neither autoresizes nor relays out the subviews; a
    // size change does both.
    if (oldSize != bounds.size()) {
        resizeSubviews(oldSize);
        setNeedsLayout();
    }
    Screen::setNeedsDisplay();
}

void View::setCenter(const QPointF& center)
{
    if (center == m_center)
        return;
    ViewAnimation::propertyWillChange(*this, AnimatedProperty::Center, m_center, center);
    applyCenter(center);
}

void View::applyCenter(const QPointF& center)
{
    m_center = center;
    Screen::setNeedsDisplay();
}

void View::setTransform(const QTransform& transform)
{
    if (transform == m_transform)
        return;
    ViewAnimation::propertyWillChange(*this, AnimatedProperty::Transform, m_transform, transform);
    m_transform = transform;
    Screen::setNeedsDisplay();
}

void View::setAlpha(double alpha)
{
    // Clamped before comparing, so 1.5 is stored as 1.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == m_alpha)
        return;
    ViewAnimation::propertyWillChange(*this, AnimatedProperty::Alpha, m_alpha, alpha);
    m_alpha = alpha;
    Screen::setNeedsDisplay();
}

void View::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    Screen::setNeedsDisplay();
}

void View::setBackgroundColor(const QColor& color)
{
    if (color == m_backgroundColor)
        return;
    ViewAnimation::propertyWillChange(*this, AnimatedProperty::BackgroundColor, m_backgroundColor, color);
    m_backgroundColor = color;
    Screen::setNeedsDisplay();
}

void View::setBackgroundPattern(const QImage& pattern)
{
    m_backgroundPattern = pattern;
    Screen::setNeedsDisplay();
}

void View::setClipsToBounds(bool clips)
{
    m_clipsToBounds = clips;
    Screen::setNeedsDisplay();
}

void View::setCornerRadius(double radius)
{
    // Negative values are stored as 0.
    m_cornerRadius = std::max(0.0, radius);
    Screen::setNeedsDisplay();
}

void View::setBorderWidth(double width)
{
    // Negative widths are stored as 0.
    m_borderWidth = std::max(0.0, width);
    Screen::setNeedsDisplay();
}

void View::setBorderColor(const QColor& color)
{
    m_borderColor = color;
    Screen::setNeedsDisplay();
}

void View::setContentMode(ContentMode mode)
{
    m_contentMode = mode;
    Screen::setNeedsDisplay();
}

// The tree.

std::shared_ptr<View> View::superview() const
{
    if (!m_superview)
        return nullptr;
    // The superview is held as a raw pointer; its shared owner is recovered through weak_from_this
    // and is null if it has none.
    return std::static_pointer_cast<View>(m_superview->weak_from_this().lock());
}

void View::addSubview(const std::shared_ptr<View>& view)
{
    if (!view)
        return;
    size_t index = m_subviews.size();
    // Removing the view first shortens the list by one: with 3 subviews, re-adding the first gives
    // index 2, the front.
    if (view->m_superview == this)
        --index; // re-adding brings it to the front
    attachSubview(view, index);
}

void View::insertSubview(const std::shared_ptr<View>& view, size_t index)
{
    if (!view)
        return;
    attachSubview(view, index);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling)
{
    if (!view)
        return;
    // An unknown sibling puts the view at the front.
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == sibling; });
    if (it == m_subviews.end()) {
        addSubview(view);
        return;
    }
    size_t index = size_t(it - m_subviews.begin()) + 1;
    // If the view sits before the sibling in this same superview, removing it moves the sibling
    // down one. For [v, a, b], inserting v above a gives index 2, then 1, and the order becomes
    // [a, v, b].
    if (view->m_superview == this) {
        auto own = std::find(m_subviews.begin(), m_subviews.end(), view);
        if (size_t(own - m_subviews.begin()) < index)
            --index;
    }
    attachSubview(view, index);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling)
{
    if (!view)
        return;
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == sibling; });
    if (it == m_subviews.end()) {
        // An unknown sibling puts the view at the back.
        insertSubview(view, 0);
        return;
    }
    size_t index = size_t(it - m_subviews.begin());
    // Same correction as above: a view before the sibling shifts the target index down one.
    if (view->m_superview == this) {
        auto own = std::find(m_subviews.begin(), m_subviews.end(), view);
        if (size_t(own - m_subviews.begin()) < index)
            --index;
    }
    attachSubview(view, index);
}

void View::attachSubview(const std::shared_ptr<View>& view, size_t index)
{
    // isDescendantOfView walks up from this view, so this also refuses a view that is an ancestor
    // of this one, which would make a cycle.
    if (view.get() == this || isDescendantOfView(view.get()))
        return; // a view cannot contain itself
    // Removal from the old superview may drop the last other reference to the view.
    std::shared_ptr<View> keepAlive = view;
    if (view->m_superview == this) {
        // Reordering within the same superview: no tree hooks, as on the phone.
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        m_subviews.erase(it);
        // An index past the end is clamped, so the view goes to the front.
        m_subviews.insert(m_subviews.begin() + std::min(index, m_subviews.size()), view);
        Screen::setNeedsDisplay();
        return;
    }
    Window* oldWindow = view->windowPointer();
    Window* newWindow = windowPointer();
    // Hook order: willMoveToSuperview, willMoveToWindow through the subtree, removal from the old
    // parent, insertion, didMoveToSuperview, didMoveToWindow, didAddSubview. The window hooks run
    // only when the window actually changes.
    view->willMoveToSuperview(this);
    if (oldWindow != newWindow)
        view->notifyWindowChange(newWindow, true);
    view->detachFromSuperview();
    m_subviews.insert(m_subviews.begin() + std::min(index, m_subviews.size()), view);
    view->m_superview = this;
    view->didMoveToSuperview();
    if (oldWindow != newWindow)
        view->notifyWindowChange(newWindow, false);
    didAddSubview(view.get());
    // A view that joins a new superview is laid out on the next pass.
    view->setNeedsLayout();
    Screen::setNeedsDisplay();
}

void View::detachFromSuperview()
{
    View* parent = m_superview;
    if (!parent)
        return;
    // Called while the view is still in the list, so the hook sees it as a subview.
    parent->willRemoveSubview(this);
    auto& siblings = parent->m_subviews;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& v) { return v.get() == this; });
    // Cleared before the erase, which can destroy this view if the list held its last reference.
    m_superview = nullptr;
    if (it != siblings.end())
        siblings.erase(it);
    Screen::setNeedsDisplay();
}

void View::removeFromSuperview()
{
    if (!m_superview)
        return;
    // The superview may hold the last reference to us.
    auto keepAlive = weak_from_this().lock();
    Window* oldWindow = windowPointer();
    willMoveToSuperview(nullptr);
    // Window hooks run only for a view that was in a window.
    if (oldWindow)
        notifyWindowChange(nullptr, true);
    // A first responder that leaves the screen gives up the keyboard.
    if (auto responder = std::dynamic_pointer_cast<View>(Responder::currentFirstResponder()); responder && responder->isDescendantOfView(this))
        responder->resignFirstResponder();
    detachFromSuperview();
    didMoveToSuperview();
    if (oldWindow)
        notifyWindowChange(nullptr, false);
}

void View::notifyWindowChange(Window* newWindow, bool before)
{
    // The hooks may drop this view's last owner or change its subviews, hence the held reference
    // and the copied list.
    auto keepAlive = weak_from_this().lock();
    if (before)
        willMoveToWindow(newWindow);
    else
        didMoveToWindow();
    auto subviews = m_subviews;
    for (auto& subview : subviews)
        subview->notifyWindowChange(newWindow, before);
}

void View::bringSubviewToFront(const View* view)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == view; });
    if (it == m_subviews.end())
        return;
    // The end of the list is the front, drawn last and hit-tested first.
    std::rotate(it, it + 1, m_subviews.end());
    Screen::setNeedsDisplay();
}

void View::sendSubviewToBack(const View* view)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == view; });
    if (it == m_subviews.end())
        return;
    // The start of the list is the back.
    std::rotate(m_subviews.begin(), it, it + 1);
    Screen::setNeedsDisplay();
}

void View::exchangeSubviews(size_t first, size_t second)
{
    // An out-of-range index does nothing.
    if (first >= m_subviews.size() || second >= m_subviews.size())
        return;
    std::swap(m_subviews[first], m_subviews[second]);
    Screen::setNeedsDisplay();
}

bool View::isDescendantOfView(const View* view) const
{
    // A view counts as its own descendant.
    for (const View* v = this; v; v = v->m_superview)
        if (v == view)
            return true;
    return false;
}

std::shared_ptr<View> View::viewWithTag(int tag)
{
    // Depth first, starting with this view and then its subviews from back to front; the first
    // match wins.
    if (m_tag == tag)
        return sharedView();
    for (auto& subview : m_subviews)
        if (auto found = subview->viewWithTag(tag))
            return found;
    return nullptr;
}

Window* View::windowPointer() const
{
    const View* root = this;
    while (root->m_superview)
        root = root->m_superview;
    // Null when the tree's root is not a Window.
    return dynamic_cast<Window*>(const_cast<View*>(root));
}

std::shared_ptr<Window> View::window() const
{
    Window* window = windowPointer();
    if (!window)
        return nullptr;
    return std::static_pointer_cast<Window>(window->weak_from_this().lock());
}

// Layout.

void View::setNeedsLayout()
{
    m_needsLayout = true;
    auto self = weak_from_this();
    if (self.expired())
        return; // still being constructed: the first render lays it out
    auto& queue = layoutQueue();
    // Every call queues the view; duplicates are harmless.
    queue.pending.push_back(std::static_pointer_cast<View>(self.lock()));
    if (!queue.scheduled) {
        queue.scheduled = true;
        // Dispatched once; runLayoutPass clears the flag before it lays anything out.
        dispatchAsyncMain(runLayoutPass);
    }
    Screen::setNeedsDisplay();
}

void View::layoutIfNeeded()
{
    auto keepAlive = weak_from_this().lock();
    if (m_needsLayout) {
        // Cleared before layoutSubviews, so a setNeedsLayout made during it stays set and is
        // queued for the next pass.
        m_needsLayout = false;
        layoutSubviews();
    }
    // Copied because layout may add or remove subviews; every subview is visited whether or not
    // this view needed layout.
    auto subviews = m_subviews;
    for (auto& subview : subviews)
        subview->layoutIfNeeded();
}

// By default a view fits its current size.
QSizeF View::sizeThatFits(const QSizeF&) const { return m_bounds.size(); }

void View::sizeToFit()
{
    QSizeF size = sizeThatFits(m_bounds.size());
    // The frame keeps its top-left corner and takes the fitting size.
    QRectF f = frame();
    setFrame(QRectF(f.topLeft(), size));
}

void View::resizeSubviews(const QSizeF& oldSize)
{
    if (!m_autoresizesSubviews)
        return;
    // Copied because autoresizing can trigger hooks that change the subview list.
    auto subviews = m_subviews;
    for (auto& subview : subviews)
        subview->autoresize(oldSize, m_bounds.size());
}

namespace {

// Shares the change of the superview's extent among the flexible parts of one axis (margin
// before, size, margin after) in proportion to their current lengths, as the phone does.
void distribute(double delta, bool flexBefore, bool flexSize, bool flexAfter, double& before, double& size, double& after)
{
    // Example: width grows by 100, with a flexible left margin of 50, a flexible width of 150 and
    // a fixed right margin; the total is 200, so the left margin gains 25 and the width 75. When
    // all flexible lengths are zero, the change is split equally.
    int flexible = int(flexBefore) + int(flexSize) + int(flexAfter);
    if (flexible == 0 || delta == 0)
        return;
    double total = (flexBefore ? before : 0) + (flexSize ? size : 0) + (flexAfter ? after : 0);
    auto share = [&](bool flex, double length) {
        if (!flex)
            return 0.0;
        if (total > 0)
            return delta * (std::max(0.0, length) / total);
        return delta / flexible;
    };
    double dBefore = share(flexBefore, before);
    double dSize = share(flexSize, size);
    double dAfter = share(flexAfter, after);
    before += dBefore;
    size += dSize;
    after += dAfter;
}

}

void View::autoresize(const QSizeF& oldSuperSize, const QSizeF& newSuperSize)
{
    if (m_autoresizingMask == AutoresizingNone)
        return;
    QRectF f = frame();
    // The trailing margins are measured against the old superview size.
    double left = f.left(), width = f.width(), right = oldSuperSize.width() - f.right();
    double top = f.top(), height = f.height(), bottom = oldSuperSize.height() - f.bottom();
    distribute(newSuperSize.width() - oldSuperSize.width(), m_autoresizingMask & AutoresizingFlexibleLeftMargin,
        m_autoresizingMask & AutoresizingFlexibleWidth, m_autoresizingMask & AutoresizingFlexibleRightMargin, left, width, right);
    distribute(newSuperSize.height() - oldSuperSize.height(), m_autoresizingMask & AutoresizingFlexibleTopMargin,
        m_autoresizingMask & AutoresizingFlexibleHeight, m_autoresizingMask & AutoresizingFlexibleBottomMargin, top, height, bottom);
    // Sizes that would turn negative are clamped to 0; setFrame moves only the center of a
    // transformed view.
    setFrame(QRectF(left, top, std::max(0.0, width), std::max(0.0, height)));
}

// Drawing.

void View::setNeedsDisplay() { Screen::setNeedsDisplay(); }

void View::drawRect(QPainter&, const QRectF&) { }

// Hit-testing.

bool View::pointInside(const QPointF& point, const Event*) const
{
    // Takes the point in bounds coordinates, so a scrolled bounds origin counts.
    return m_bounds.contains(point);
}

std::shared_ptr<View> View::hitTest(const QPointF& point, const Event* event)
{
    if (m_hidden || !m_userInteractionEnabled || m_alpha < hitTestAlphaThreshold)
        return nullptr;
    if (!pointInside(point, event))
        return nullptr;
    // Copied, and searched from the front; a subview whose transform cannot be inverted, such as a
    // zero scale, cannot take the point.
    auto subviews = m_subviews;
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        auto& subview = *it;
        bool invertible = false;
        QTransform toChild = subview->transformToSuperview().inverted(&invertible);
        if (!invertible)
            continue;
        if (auto hit = subview->hitTest(toChild.map(point), event))
            return hit;
    }
    // When no subview takes the point, this view does.
    return sharedView();
}

// Coordinates.

QTransform View::transformToSuperview() const
{
    QPointF boundsCenter = m_bounds.center();
    // Qt applies the left factor first: the bounds center moves to the origin, then the view's
    // transform applies, then the result moves to the center in the superview.
    return QTransform::fromTranslate(-boundsCenter.x(), -boundsCenter.y()) * m_transform
        * QTransform::fromTranslate(m_center.x(), m_center.y());
}

QTransform View::transformToRoot() const
{
    QTransform result;
    for (const View* v = this; v; v = v->m_superview) {
        // The window's own center and transform are left out, so root coordinates are the window's
        // bounds coordinates; a root that is not a Window contributes its transform.
        if (!v->m_superview && dynamic_cast<const Window*>(v))
            break; // window coordinates are the window's own bounds
        // This view's step applies first, then each ancestor's.
        result = result * v->transformToSuperview();
    }
    return result;
}

QPointF View::convertPointToView(const QPointF& point, const View* view) const
{
    QPointF inRoot = transformToRoot().map(point);
    // A null view means window coordinates.
    if (!view)
        return inRoot;
    return view->transformToRoot().inverted().map(inRoot);
}

QPointF View::convertPointFromView(const QPointF& point, const View* view) const
{
    QPointF inRoot = view ? view->transformToRoot().map(point) : point;
    return transformToRoot().inverted().map(inRoot);
}

QRectF View::convertRectToView(const QRectF& rect, const View* view) const
{
    QTransform t = transformToRoot();
    // Goes up to the root, then down into the target view by the inverse of its root transform.
    if (view)
        t = t * view->transformToRoot().inverted();
    return t.mapRect(rect);
}

QRectF View::convertRectFromView(const QRectF& rect, const View* view) const
{
    QTransform t = view ? view->transformToRoot() : QTransform();
    t = t * transformToRoot().inverted();
    return t.mapRect(rect);
}

// The responder chain.

std::shared_ptr<Responder> View::nextResponder() const
{
    // A controller comes next only for the view it manages; any other view passes on to its
    // superview.
    if (auto controller = m_viewController.lock(); controller && controller->viewIfLoaded().get() == this)
        return controller;
    return superview();
}

bool View::endEditing(bool force)
{
    auto responder = std::dynamic_pointer_cast<View>(Responder::currentFirstResponder());
    // With no first responder in this subtree, there is nothing to end.
    if (!responder || !(responder.get() == this || responder->isDescendantOfView(this)))
        return true;
    bool resigned = responder->resignFirstResponder();
    // Forced: the caller goes on as if the responder had let go.
    return resigned || force;
}

// Gesture recognizers.

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    if (!recognizer)
        return;
    // A recognizer attached to another view is first removed there.
    if (auto old = recognizer->view(); old && old != this)
        old->removeGestureRecognizer(recognizer.get());
    // Adding a recognizer twice does nothing more.
    if (std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), recognizer) != m_gestureRecognizers.end())
        return;
    m_gestureRecognizers.push_back(recognizer);
    recognizer->setView(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer)
{
    auto it = std::find_if(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), [&](auto& r) { return r.get() == recognizer; });
    if (it == m_gestureRecognizers.end())
        return;
    // Kept so setView runs on a live recognizer after the list lets go of it.
    auto keepAlive = *it;
    m_gestureRecognizers.erase(it);
    keepAlive->setView(nullptr);
}

// Presentation values.

QPointF View::presentationCenter() const
{
    // With no animations, the stored model value is the presentation value.
    if (m_animations.empty())
        return m_center;
    // The presentation value is a variant whose type matches the property; std::get throws if it
    // does not.
    return std::get<QPointF>(ViewAnimation::presentationValue(*this, AnimatedProperty::Center, m_center));
}

QRectF View::presentationBounds() const
{
    if (m_animations.empty())
        return m_bounds;
    return std::get<QRectF>(ViewAnimation::presentationValue(*this, AnimatedProperty::Bounds, m_bounds));
}

double View::presentationAlpha() const
{
    if (m_animations.empty())
        return m_alpha;
    return std::get<double>(ViewAnimation::presentationValue(*this, AnimatedProperty::Alpha, m_alpha));
}

QTransform View::presentationTransform() const
{
    if (m_animations.empty())
        return m_transform;
    return std::get<QTransform>(ViewAnimation::presentationValue(*this, AnimatedProperty::Transform, m_transform));
}

QColor View::presentationBackgroundColor() const
{
    if (m_animations.empty())
        return m_backgroundColor;
    return std::get<QColor>(ViewAnimation::presentationValue(*this, AnimatedProperty::BackgroundColor, m_backgroundColor));
}

QTransform View::presentationTransformToSuperview() const
{
    QPointF boundsCenter = presentationBounds().center();
    QPointF center = presentationCenter();
    return QTransform::fromTranslate(-boundsCenter.x(), -boundsCenter.y()) * presentationTransform()
        * QTransform::fromTranslate(center.x(), center.y());
}

QRectF View::presentationFrame() const
{
    QRectF bounds = presentationBounds();
    // The presentation bounds mapped through the presentation transform, as a bounding rect.
    return presentationTransformToSuperview().mapRect(bounds);
}

bool View::isAnimating() const
{
    presentationAlpha(); // prunes finished animations
    return !m_animations.empty();
}

// Animation blocks.

void View::beginAnimations(const std::string& animationID, const Value& context) { ViewAnimation::beginAnimations(animationID, context); }
// These forwarders act on ViewAnimation's global block state, not on any one view.
void View::commitAnimations() { ViewAnimation::commitAnimations(); }
void View::setAnimationDuration(double seconds) { ViewAnimation::setDuration(seconds); }
void View::setAnimationDelay(double seconds) { ViewAnimation::setDelay(seconds); }
void View::setAnimationCurve(AnimationCurve curve) { ViewAnimation::setCurve(curve); }
void View::setAnimationBeginsFromCurrentState(bool fromCurrent) { ViewAnimation::setBeginsFromCurrentState(fromCurrent); }
void View::setAnimationDidStopCallback(AnimationDidStop callback) { ViewAnimation::setDidStop(std::move(callback)); }
void View::setAnimationWillStartCallback(AnimationWillStart callback) { ViewAnimation::setWillStart(std::move(callback)); }
void View::setAnimationsEnabled(bool enabled) { ViewAnimation::setEnabled(enabled); }
bool View::areAnimationsEnabled() { return ViewAnimation::isEnabled(); }

void View::animateWithDuration(double duration, const std::function<void()>& animations, AnimationCompletion completion)
{
    // No delay and no options, so the curve is ease-in-out.
    animateWithDuration(duration, 0, AnimationOptionNone, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, unsigned options, const std::function<void()>& animations,
    AnimationCompletion completion)
{
    ViewAnimation::beginAnimations({}, {});
    ViewAnimation::setDuration(duration);
    ViewAnimation::setDelay(delay);
    // Only the curve bits at 16 and 17 are read; any value not listed, including none, gives
    // ease-in-out.
    switch (options & (3u << 16)) {
    case AnimationOptionCurveEaseIn:
        ViewAnimation::setCurve(AnimationCurve::EaseIn);
        break;
    case AnimationOptionCurveEaseOut:
        ViewAnimation::setCurve(AnimationCurve::EaseOut);
        break;
    case AnimationOptionCurveLinear:
        ViewAnimation::setCurve(AnimationCurve::Linear);
        break;
    default:
        ViewAnimation::setCurve(AnimationCurve::EaseInOut);
        break;
    }
    ViewAnimation::setBeginsFromCurrentState(options & AnimationOptionBeginFromCurrentState);
    ViewAnimation::setCompletion(std::move(completion));
    // Property changes made inside the callback are recorded into this block before it is
    // committed.
    if (animations)
        animations();
    ViewAnimation::commitAnimations();
}

void View::performWithoutAnimation(const std::function<void()>& changes)
{
    // The previous setting is restored rather than forced back on, so nested calls keep the outer
    // state.
    bool enabled = ViewAnimation::isEnabled();
    ViewAnimation::setEnabled(false);
    changes();
    ViewAnimation::setEnabled(enabled);
}
