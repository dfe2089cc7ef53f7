/*
 * Checks the arithmetic that turns a slider position from 0 to 1 into rectangles and a pointer
 * position back into a slider position. The handle functions work on the track's length less the
 * handle's, the fill functions on the whole length. Vertical sliders count upwards, so their
 * results mirror the rows on screen.
 */
#include "controls/SliderGeometry.h"

#include <gtest/gtest.h>

namespace zevo
{
namespace
{

using namespace SliderGeometry;

TEST(SliderGeometry, HandleTravelsAlongTheTrack)
{
    const Rect handle(0, 0, 10, 12);
    // The handle's near edge travels 100 - 10 = 90 pixels, so 0.5 puts it at 45 and 1.0 at 90,
    // where its far edge meets the end of the track.
    EXPECT_EQ(handleRect(Rect(0, 0, 100, 12), handle, true, 0.0f), Rect(0, 0, 10, 12));
    EXPECT_EQ(handleRect(Rect(0, 0, 100, 12), handle, true, 0.5f), Rect(45, 0, 10, 12));
    EXPECT_EQ(handleRect(Rect(0, 0, 100, 12), handle, true, 1.0f), Rect(90, 0, 10, 12));
    // Vertical: 0 at the bottom, centred on the track's left edge by half the handle's width.
    const Rect upright(0, 0, 12, 10);
    EXPECT_EQ(handleRect(Rect(6, 0, 12, 100), upright, false, 0.0f), Rect(0, 90, 12, 10));
    EXPECT_EQ(handleRect(Rect(6, 0, 12, 100), upright, false, 1.0f), Rect(0, 0, 12, 10));
}

TEST(SliderGeometry, PressPositions)
{
    const Rect track(0, 0, 100, 12);
    const Rect handle(0, 0, 10, 12);
    // The pointer stands for the handle's middle: (50 - 5) / 90 = 0.5, and a press at 5 gives 0.
    EXPECT_FLOAT_EQ(*movePosition(Point(50, 6), track, handle, true), 0.5f);
    EXPECT_FLOAT_EQ(*movePosition(Point(5, 6), track, handle, true), 0.0f);
    EXPECT_FLOAT_EQ(*movePosition(Point(6, 5), Rect(0, 0, 12, 100), Rect(0, 0, 12, 10), false), 1.0f);
    // Without a handle the whole length counts: 25 / 100 = 0.25, and upright 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(*fillPosition(Point(25, 0), Rect(0, 0, 100, 12), true), 0.25f);
    EXPECT_FLOAT_EQ(*fillPosition(Point(0, 25), Rect(0, 0, 12, 100), false), 0.75f);
    // No room to travel: no position rather than a division by zero.
    EXPECT_FALSE(movePosition(Point(5, 5), Rect(0, 0, 10, 12), handle, true));
    EXPECT_FALSE(fillPosition(Point(5, 5), Rect(), false));
    EXPECT_FLOAT_EQ(dragScale(track, true), 0.25f);
    EXPECT_FLOAT_EQ(dragScale(Rect(), true), 1.0f);
}

TEST(SliderGeometry, FillRegionsByDirection)
{
    struct Case
    {
        int32_t direction;
        float position;
        int32_t minimumFill;
        Rect empty;
        Rect full;
    };
    // The centerFill cases measure from the middle row, 50: at 0.8 the fill is 30 rows high and
    // ends there, at 0.5 it has no height and the minimum of 4 applies. Their empty part is the
    // whole frame, so the two regions overlap.
    const Case cases[] = {
        {topFill, 0.25f, 0, Rect(0, 25, 10, 75), Rect(0, 0, 10, 25)},
        {bottomFill, 0.25f, 0, Rect(0, 0, 10, 75), Rect(0, 75, 10, 25)},
        {centerGrow, 0.25f, 0, Rect(0, 0, 10, 75), Rect(0, 75, 10, 25)},
        {centerFill, 0.5f, 4, Rect(0, 0, 10, 100), Rect(0, 50, 10, 4)},
        {centerFill, 0.8f, 0, Rect(0, 0, 10, 100), Rect(0, 20, 10, 30)},
        // A minimum fill at the bottom stays inside the frame instead of reaching past it.
        {bottomFill, 0.0f, 6, Rect(0, 0, 10, 100), Rect(0, 94, 10, 6)},
    };
    for (const Case& c : cases)
    {
        const FillRegions regions = fillRegions(10, 100, false, c.direction, c.position, c.minimumFill);
        EXPECT_EQ(regions.empty, c.empty) << c.direction << " at " << c.position;
        EXPECT_EQ(regions.full, c.full) << c.direction << " at " << c.position;
    }
    // Sideways topFill starts at the left; 30 columns exceed the minimum of 8, which therefore
    // changes nothing.
    const FillRegions across = fillRegions(100, 10, true, topFill, 0.3f, 8);
    EXPECT_EQ(across.full, Rect(0, 0, 30, 10));
    EXPECT_EQ(across.empty, Rect(30, 0, 70, 10));
}

} // namespace
} // namespace zevo
