/*
 * A folder-tree row's expand button: it stores its folder and swaps plus and minus images
 * according to its expanded flag.
 */
#include "Classes/CustomUI/TreeButton.h"

TreeButton::TreeButton(const QRectF& frame)
    : Button(frame, ButtonType::Custom)
{
}

void TreeButton::setExpanded(bool expanded)
{
    m_expanded = expanded;
    // Both the pressed and unpressed images follow the flag, so the highlight matches the symbol
    // shown.
    setImage(expanded ? m_minusNormalImage : m_plusNormalImage, ControlStateNormal);
    setImage(expanded ? m_minusHighlightedImage : m_plusHighlightedImage, ControlStateHighlighted);
}
