/*
 * Changes a view's frame inside one animation block. changeHeight and moveVertically each pass a
 * lambda that edits a copy of the frame, and changeFrame applies that copy between beginAnimations
 * and commitAnimations. A null view is ignored.
 */
#include "Classes/TextEditor/KeyboardSpace.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"

void KeyboardSpace::changeHeight(const std::shared_ptr<View>& view, double heightChange, double duration)
{
    changeFrame(view, duration, [heightChange](QRectF& frame) { frame.setHeight(frame.height() + heightChange); });
}

void KeyboardSpace::moveVertically(const std::shared_ptr<View>& view, double verticalChange, double duration)
{
    changeFrame(view, duration, [verticalChange](QRectF& frame) { frame.translate(0, verticalChange); });
}

void KeyboardSpace::changeFrame(const std::shared_ptr<View>& view, double duration, const std::function<void(QRectF&)>& change)
{
    if (!view)
        return;
    ViewAnimation::beginAnimations("", Value());
    ViewAnimation::setDuration(duration);
    // Starting from the current state lets a second change take over a running one without a jump.
    ViewAnimation::setBeginsFromCurrentState(true);
    QRectF frame = view->frame();
    change(frame);
    view->setFrame(frame);
    ViewAnimation::commitAnimations();
}
