#pragma once

// View is a rectangle on screen in the retained view tree: geometry in floating-point points
// (frame, bounds, center, transform), how it looks (alpha, hidden, background colour, corner
// radius, border, clipping) and its subviews in drawing order. The renderer walks the tree
// with QPainter; the window hit-tests it for touches.
//
// Ownership: a view owns its subviews (shared_ptr); the superview link is non-owning and is
// cleared when the superview goes. Views are made with std::make_shared so that they can hand
// out references to themselves; a subclass may add subviews in its constructor.
//
// Layout: setNeedsLayout() marks the view and queues one deferred layout pass on the main run
// loop; any number of requests before the pass run layoutSubviews() once. Rendering and touch
// delivery lay out the tree first, and layoutIfNeeded() does it at once. A change of a view's
// size resizes its subviews by their autoresizing masks and marks it for layout.
//
// Drawing: drawRect() paints the view's own content in its bounds coordinates; it runs each
// time the screen is drawn, and setNeedsDisplay() asks for that to happen.
//
// All of it belongs to the main thread.

#include "platform/ui/Responder.h"
#include "platform/ui/ViewAnimation.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <memory>
#include <vector>

class QPainter;
class ViewController;
class Window;
class GestureRecognizer;

enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1u << 0,
    AutoresizingFlexibleWidth = 1u << 1,
    AutoresizingFlexibleRightMargin = 1u << 2,
    AutoresizingFlexibleTopMargin = 1u << 3,
    AutoresizingFlexibleHeight = 1u << 4,
    AutoresizingFlexibleBottomMargin = 1u << 5,
};

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

class View : public Responder {
public:
    explicit View(const QRectF& frame = {});
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Geometry. frame is in the superview's coordinates: the bounds, transformed about the
    // center. Setting a frame while the transform is not the identity moves the center only.
    QRectF frame() const;
    void setFrame(const QRectF& frame);
    const QRectF& bounds() const { return m_bounds; }
    void setBounds(const QRectF& bounds);
    const QPointF& center() const { return m_center; }
    void setCenter(const QPointF& center);
    const QTransform& transform() const { return m_transform; }
    void setTransform(const QTransform& transform);

    // Appearance.
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    const QColor& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    // A picture tiled over the background instead of a colour (the phone's pattern colour),
    // anchored at the bounds origin so it moves with scrolled content. A null image clears it.
    const QImage& backgroundPattern() const { return m_backgroundPattern; }
    void setBackgroundPattern(const QImage& pattern);
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    const QColor& borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { m_multipleTouchEnabled = enabled; }
    bool isExclusiveTouch() const { return m_exclusiveTouch; }
    void setExclusiveTouch(bool exclusive) { m_exclusiveTouch = exclusive; }
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool resizes) { m_autoresizesSubviews = resizes; }

    // The tree.
    std::shared_ptr<View> superview() const;
    View* superviewPointer() const { return m_superview; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubviews(size_t first, size_t second);
    bool isDescendantOfView(const View* view) const;
    // This view or the first descendant (depth first) with the tag.
    std::shared_ptr<View> viewWithTag(int tag);
    std::shared_ptr<Window> window() const;
    std::shared_ptr<View> sharedView() { return std::static_pointer_cast<View>(shared_from_this()); }

    // Layout.
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    void layoutIfNeeded();
    virtual void layoutSubviews() { }
    virtual QSizeF sizeThatFits(const QSizeF& size) const;
    void sizeToFit();

    // Drawing.
    void setNeedsDisplay();
    virtual void drawRect(QPainter& painter, const QRectF& rect);

    // Hit-testing by the phone's rules: hidden views, views with alpha below 0.01 and views
    // that take no user interaction are skipped with their subviews; subviews are asked
    // front to back; a point outside a view's bounds reaches none of its subviews.
    virtual std::shared_ptr<View> hitTest(const QPointF& point, const Event* event);
    virtual bool pointInside(const QPointF& point, const Event* event) const;
    // Controls answer true: a single-tap recognizer of an ancestor does not take their taps.
    virtual bool keepsSingleTapsFromAncestors() const { return false; }

    // Coordinates. A null view means the window (the root of the tree).
    QPointF convertPointToView(const QPointF& point, const View* view) const;
    QPointF convertPointFromView(const QPointF& point, const View* view) const;
    QRectF convertRectToView(const QRectF& rect, const View* view) const;
    QRectF convertRectFromView(const QRectF& rect, const View* view) const;
    // Maps this view's bounds coordinates into its superview's (model values).
    QTransform transformToSuperview() const;
    // The same mapping, up to the root of the tree.
    QTransform transformToRoot() const;

    // The responder chain.
    std::shared_ptr<Responder> nextResponder() const override;
    std::shared_ptr<ViewController> viewController() const { return m_viewController.lock(); }
    void setViewController(const std::shared_ptr<ViewController>& controller) { m_viewController = controller; }
    // Sends resignFirstResponder to this view or the descendant that is first responder.
    bool endEditing(bool force);

    // Gesture recognizers attached to this view.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_gestureRecognizers; }

    // The values drawn now (model values, or in-between values while animating).
    QPointF presentationCenter() const;
    QRectF presentationBounds() const;
    double presentationAlpha() const;
    QTransform presentationTransform() const;
    QColor presentationBackgroundColor() const;
    QRectF presentationFrame() const;
    QTransform presentationTransformToSuperview() const;
    bool isAnimating() const;

    // Animation blocks (see ViewAnimation.h).
    static void beginAnimations(const std::string& animationID = {}, const Value& context = {});
    static void commitAnimations();
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(AnimationCurve curve);
    static void setAnimationBeginsFromCurrentState(bool fromCurrent);
    static void setAnimationDidStopCallback(AnimationDidStop callback);
    static void setAnimationWillStartCallback(AnimationWillStart callback);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    static void animateWithDuration(double duration, const std::function<void()>& animations, AnimationCompletion completion = {});
    static void animateWithDuration(double duration, double delay, unsigned options, const std::function<void()>& animations,
        AnimationCompletion completion = {});
    static void performWithoutAnimation(const std::function<void()>& changes);

protected:
    // Tree hooks. The window ones run for every view of a subtree that enters or leaves one.
    virtual void willMoveToSuperview(View*) { }
    virtual void didMoveToSuperview() { }
    virtual void willMoveToWindow(Window*) { }
    virtual void didMoveToWindow() { }
    virtual void didAddSubview(View*) { }
    virtual void willRemoveSubview(View*) { }

private:
    friend class ViewAnimation;
    void detachFromSuperview();
    void attachSubview(const std::shared_ptr<View>& view, size_t index);
    void resizeSubviews(const QSizeF& oldSize);
    void autoresize(const QSizeF& oldSuperSize, const QSizeF& newSuperSize);
    void notifyWindowChange(Window* newWindow, bool before);
    Window* windowPointer() const;
    void applyCenter(const QPointF& center);
    void applyBounds(const QRectF& bounds);

    QPointF m_center;
    QRectF m_bounds;
    QTransform m_transform;
    double m_alpha { 1.0 };
    bool m_hidden { false };
    QColor m_backgroundColor { Qt::transparent };
    QImage m_backgroundPattern;
    bool m_clipsToBounds { false };
    double m_cornerRadius { 0 };
    double m_borderWidth { 0 };
    QColor m_borderColor { Qt::black };
    bool m_opaque { true };
    ContentMode m_contentMode { ContentMode::ScaleToFill };
    int m_tag { 0 };
    bool m_userInteractionEnabled { true };
    bool m_multipleTouchEnabled { false };
    bool m_exclusiveTouch { false };
    unsigned m_autoresizingMask { AutoresizingNone };
    bool m_autoresizesSubviews { true };
    bool m_needsLayout { true };

    View* m_superview { nullptr };
    std::vector<std::shared_ptr<View>> m_subviews;
    std::weak_ptr<ViewController> m_viewController;
    std::vector<std::shared_ptr<GestureRecognizer>> m_gestureRecognizers;
    mutable std::vector<PropertyAnimation> m_animations;
};
