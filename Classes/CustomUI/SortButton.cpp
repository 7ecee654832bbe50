/*
 * Holds a sort row's direction and index and shows the matching arrow image.
 */
#include "Classes/CustomUI/SortButton.h"

SortButton::SortButton(const QRectF& frame)
    : Button(frame, ButtonType::Custom)
{
}

void SortButton::setAscending(bool ascending)
{
    m_ascending = ascending;
    const Image& shown = ascending ? m_upImage : m_downImage;
    // Both states get the same image, so pressing the toggle does not change the arrow shown.
    setImage(shown, ControlStateNormal);
    setImage(shown, ControlStateHighlighted);
}
