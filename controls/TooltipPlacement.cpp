/*
 * Picks a tooltip's side from the control's shape, then positions it and fits it into the bounds.
 */
#include "controls/TooltipPlacement.h"

namespace zevo::TooltipPlacement
{

int32_t resolve(int32_t placement, const Rect& control)
{
    if (placement != automatic)
        return placement;
    // A control 20 wide and 40 high just counts as horizontal.
    return 2 * control.width() >= control.height() ? horizontal : vertical;
}

Rect place(Rect tip, const Rect& control, int32_t placement, const Point& pressPoint, const Rect& bounds)
{
    if (placement & atMouse)
        tip.moveTo(pressPoint).offset(16, 8);
    else if (placement & below)
        tip.moveTo(control.bottomLeft()).offset(-(tip.width() - control.width()) / 2, 0);
    else if (placement & beside)
        tip.moveTo(control.topRight()).offset(0, -(tip.height() - control.height()) / 2);

    if (placement & flip)
    {
        if (!bounds.contains(tip) && tip.bottom > bounds.bottom)
            tip.moveBottomLeftTo(control.topLeft());
        // Tested again after the upward flip, so a tip in the bottom right corner can end up left
        // of the control's top left corner.
        if (!bounds.contains(tip) && tip.right > bounds.right)
            tip.moveTopRightTo(control.topLeft());
    }
    if (!bounds.contains(tip))
        tip.constrainTo(bounds);
    return tip;
}

} // namespace zevo::TooltipPlacement
