#include "Classes/TextEditor/KeyboardSpace.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"

void KeyboardSpace::changeHeight(const std::shared_ptr<View>& view, double heightChange, double duration)
{
    if (!view)
        return;
    ViewAnimation::beginAnimations("", Value());
    ViewAnimation::setDuration(duration);
    ViewAnimation::setBeginsFromCurrentState(true);
    QRectF frame = view->frame();
    frame.setHeight(frame.height() + heightChange);
    view->setFrame(frame);
    ViewAnimation::commitAnimations();
}
