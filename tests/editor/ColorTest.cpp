#include "editor/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using zevo::Color;

TEST(Color, ConstantsHaveTheirComponents)
{
    struct Case
    {
        const Color& color;
        float red, green, blue;
    };
    const float mark = -1.0f / 255.0f;
    const Case cases[] = {
        {Color::none, mark, mark, mark},
        {Color::black, 0, 0, 0},
        {Color::white, 1, 1, 1},
        {Color::red, 1, 0, 0},
        {Color::orange, 1, 127.0f / 255.0f, 0},
        {Color::yellow, 1, 1, 0},
        {Color::green, 0, 1, 0},
        {Color::cyan, 0, 1, 1},
        {Color::blue, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.color.getRed(), c.red);
        EXPECT_EQ(c.color.getGreen(), c.green);
        EXPECT_EQ(c.color.getBlue(), c.blue);
        EXPECT_EQ(c.color.getAlpha(), 1.0f);
    }
    EXPECT_NEAR(Color::none.getRed(), -0.0039215689f, 1e-10f);
}

TEST(Color, NoneIsKnownByItsRedGreenBlueWhateverTheAlpha)
{
    const float mark = -1.0f / 255.0f;
    EXPECT_TRUE(Color::none.isNone());
    EXPECT_TRUE(Color(mark, mark, mark, 0.25f).isNone());
    EXPECT_EQ(Color(mark, mark, mark, 0.25f).getRed(), mark); // not clamped
    EXPECT_FALSE(Color(mark, mark, 0.0f, 1.0f).isNone());
    EXPECT_FALSE(Color().isNone());
}

TEST(Color, ClampLimitsEveryComponent)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Color clamped(2.0f, -0.5f, nan, 0.5f);
    EXPECT_EQ(clamped, Color(1.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_EQ(Color(255, 0, 300, -4), Color(255 * 0.003921569f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(Color(), Color(0.0f, 0.0f, 0.0f, 0.0f));
}

} // namespace
