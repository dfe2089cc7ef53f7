#include "controls/ScrollRange.h"

#include <gtest/gtest.h>

namespace zevo
{
namespace
{

TEST(ScrollRange, ScrollsWithinTheContentAndReportsWhatMoved)
{
    struct Case
    {
        int32_t startOffset;
        int32_t dy;
        int32_t moved;
        int32_t offset;
    };
    // Content 300 high in a view 100 high.
    const Case cases[] = {
        {0, 150, 150, -150},
        {0, 500, 200, -200},   // stops at the content's bottom edge
        {0, -50, 0, 0},        // already at the top
        {-150, -200, -150, 0}, // back past the top
        {-200, 10, 0, -200},
    };
    for (const Case& c : cases)
    {
        ScrollRange range(300);
        range.scrollBy(-c.startOffset, 100);
        ASSERT_EQ(range.getOffset(), c.startOffset);
        EXPECT_EQ(range.scrollBy(c.dy, 100), c.moved) << c.startOffset << " by " << c.dy;
        EXPECT_EQ(range.getOffset(), c.offset) << c.startOffset << " by " << c.dy;
    }
}

TEST(ScrollRange, ContentThatFitsDoesNotScrollDown)
{
    ScrollRange range(80);
    EXPECT_FALSE(range.canScroll(100));
    EXPECT_EQ(range.scrollBy(30, 100), 30); // the offset may go below 0 only while the content is taller
    range = ScrollRange(300);
    EXPECT_TRUE(range.canScroll(100));
    EXPECT_FALSE(range.canScroll(0)); // a view without height scrolls nothing, so nothing divides by it
}

TEST(ScrollRange, ThumbFollowsTheOffset)
{
    ScrollRange range(300);
    EXPECT_EQ(range.thumbRect(10, 100), Rect(0, 0, 10, 33));
    range.scrollBy(150, 100);
    EXPECT_EQ(range.thumbRect(10, 100), Rect(0, 50, 10, 33));
    EXPECT_EQ(ScrollRange(0).thumbRect(10, 100), Rect());
    // Tall content: the products would not fit 32 bits.
    ScrollRange tall(2000000000);
    tall.scrollBy(1000000000, 100000);
    EXPECT_EQ(tall.thumbRect(10, 100000).top, 50000);
}

TEST(ScrollRange, StepsOfPressWheelDragAndDoubleClick)
{
    EXPECT_EQ(ScrollRange::pageStep(100), 90);
    EXPECT_EQ(ScrollRange::wheelStep(120), -20);
    EXPECT_EQ(ScrollRange::wheelStep(-120), 20);

    ScrollRange range(300);
    EXPECT_EQ(range.toContent(10, 100), 30);
    EXPECT_EQ(range.toContent(-1, 100), -3);
    EXPECT_EQ(range.toContent(10, 0), 0);

    const Rect thumb = range.thumbRect(10, 100); // rows 0 to 33
    EXPECT_EQ(range.doubleClickStep(20, thumb, 100), range.toContent(20 - 16, 100)); // on the thumb: centred
    EXPECT_EQ(range.doubleClickStep(80, thumb, 100), range.toContent(80 - 16 - 33, 100)); // below: one short
}

TEST(ScrollRange, CorrectionAfterTheContentShrank)
{
    ScrollRange range(300);
    range.scrollBy(200, 100); // offset -200, bottom edge on the view's
    range.setContentSize(250);
    EXPECT_EQ(range.correctionAfterResize(100), -50);
    range.scrollBy(range.correctionAfterResize(100), 100);
    EXPECT_EQ(range.getOffset(), -150);

    range.setContentSize(60); // now fits: back to the top
    EXPECT_EQ(range.correctionAfterResize(100), -150);
    range.scrollBy(-150, 100);
    EXPECT_EQ(range.getOffset(), 0);
    EXPECT_EQ(range.correctionAfterResize(100), 0);
}

} // namespace
} // namespace zevo
