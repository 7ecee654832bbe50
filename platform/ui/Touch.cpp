/*
 * Maps the window-coordinate locations a Touch stores into a given view's coordinates, or returns
 * them unchanged when the view is null.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

QPointF Touch::locationInView(const View* view) const
{
    return view ? view->convertPointFromView(m_location, nullptr) : m_location;
}

QPointF Touch::previousLocationInView(const View* view) const
{
    return view ? view->convertPointFromView(m_previousLocation, nullptr) : m_previousLocation;
}
