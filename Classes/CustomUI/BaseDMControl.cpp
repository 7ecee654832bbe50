/*
 * Builds the control's view; mode and selection start at their declared defaults of browse and
 * empty.
 */
#include "Classes/CustomUI/BaseDMControl.h"

BaseDMControl::BaseDMControl(const QRectF& frame)
    : View(frame)
{
}
