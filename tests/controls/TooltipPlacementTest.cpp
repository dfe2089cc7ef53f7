/*
 * Checks which side a tooltip takes and the rectangle it ends up in. resolve turns placement 0
 * into a concrete one from the control's shape, and place works out a rectangle from the tip's
 * size, the control, the placement bits, a press point and the window. Both are called on plain
 * rectangles, so no editor is opened.
 */
#include "controls/TooltipPlacement.h"

#include <gtest/gtest.h>

namespace
{

using namespace zevo;
namespace Placement = zevo::TooltipPlacement;

TEST(TooltipPlacement, AutomaticPlacementFollowsTheControlsShape)
{
    // Being twice as tall as wide is not yet enough for vertical: 40 by 100 gets it, 50 by 100
    // does not.
    EXPECT_EQ(Placement::resolve(0, Rect(0, 0, 40, 100)), Placement::vertical);
    EXPECT_EQ(Placement::resolve(0, Rect(0, 0, 50, 100)), Placement::horizontal);
    EXPECT_EQ(Placement::resolve(Placement::mouse, Rect(0, 0, 40, 100)), Placement::mouse);
    EXPECT_EQ(Placement::vertical, 3);
    EXPECT_EQ(Placement::horizontal, 12);
}

TEST(TooltipPlacement, TheTipGoesBesideBelowOrAtTheMouseAndStaysInTheWindow)
{
    const Rect window(0, 0, 400, 300);
    const Point press(30, 40);
    struct Case
    {
        const char* what;
        Rect control;
        int32_t placement;
        Rect tip; // size only
        Rect placed;
    };
    // In the first case the tip starts at the control's right edge, 100 + 40 = 140, with its top
    // at 50 + (100 - 20) / 2 = 90. A flipped tip lines up with the control's edge instead of being
    // centred, hence x 100 and not 95 in the fourth case.
    const Case cases[] = {
        {"beside, centred vertically", Rect(100, 50, 40, 100), 3, Rect(0, 0, 60, 20), Rect(140, 90, 60, 20)},
        {"below, centred horizontally", Rect(100, 50, 50, 100), 12, Rect(0, 0, 60, 20), Rect(95, 150, 60, 20)},
        {"a narrow tip below moves right", Rect(100, 50, 50, 10), 8, Rect(0, 0, 20, 20), Rect(115, 60, 20, 20)},
        {"below the bottom flips above", Rect(100, 270, 50, 20), 12, Rect(0, 0, 60, 20), Rect(100, 250, 60, 20)},
        {"past the right flips to the left", Rect(370, 100, 20, 20), 12, Rect(0, 0, 60, 20),
         Rect(310, 100, 60, 20)},
        {"beside does not flip but is pushed in", Rect(100, 280, 40, 20), 3, Rect(0, 0, 60, 40),
         Rect(140, 260, 60, 40)},
        {"below without the flip bit is pushed in", Rect(100, 270, 50, 20), 8, Rect(0, 0, 60, 20),
         Rect(95, 280, 60, 20)},
        {"at the mouse", Rect(200, 200, 10, 10), 16, Rect(0, 0, 60, 20), Rect(46, 48, 60, 20)},
        {"wider than the window is cut", Rect(200, 200, 10, 10), 16, Rect(0, 0, 500, 20), Rect(0, 48, 400, 20)},
        {"no bit leaves it", Rect(200, 200, 10, 10), 1, Rect(5, 6, 60, 20), Rect(5, 6, 60, 20)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Placement::place(c.tip, c.control, c.placement, press, window), c.placed) << c.what;
}

} // namespace
