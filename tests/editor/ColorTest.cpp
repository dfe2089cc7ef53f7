/*
 * Checks how colours are built, clamped to 0..1, converted to bytes and packed integers, changed
 * by arithmetic and read from text. Colour equality ignores alpha, so a match between two colours
 * says nothing about it, and tests that care about alpha read it with getAlpha. One value lies
 * outside the clamped range: red, green and blue at -1/255 mark the absence of a colour, and the
 * tests require that mark to survive construction, clamping and a gamma of 1.
 */
#include "editor/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
    // The loop compares with the same division, so this pins the number itself. The tolerance is
    // smaller than the gap between neighbouring floats here, about 4.7e-10, so just one float
    // passes.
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
    // Integer components count in 255ths: 300 is about 1.18 and ends at 1.
    EXPECT_EQ(Color(255, 0, 300, -4), Color(255 * 0.003921569f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(Color(), Color(0.0f, 0.0f, 0.0f, 0.0f));
}

} // namespace

namespace
{

using zevo::Color;

// In float arithmetic 255 times this factor is exactly 1.0f, because the product, about
// 1.00000006, rounds down to it.
constexpr float third = 0.003921569f; // 1/255 as the colours compute it

TEST(Color, ConstructionAndConversions)
{
    EXPECT_EQ(Color(300, -5, 128, 255), Color(1.0f, 0.0f, 128 * third, 1.0f));
    EXPECT_EQ(Color(300, -5, 128, 255).getAlpha(), 1.0f);

    struct Case
    {
        float component;
        uint16_t byte;
    };
    // Halves go to the even byte: 0.5 scales to 127.5 and gives 128, while 126.5 gives 126.
    // Otherwise the nearest byte wins, as 0.25 scales to 63.75 and gives 64.
    const Case rounding[] = {{0.5f, 128}, {1.0f, 255}, {0.0f, 0}, {127.5f / 255, 128}, {126.5f / 255, 126},
                             {0.25f, 64}};
    for (const Case& c : rounding)
    {
        uint16_t r = 0, g = 0, b = 0, a = 0;
        Color(c.component, 0.0f, 0.0f, c.component).getRGBA(r, g, b, a);
        EXPECT_EQ(r, c.byte) << c.component;
        EXPECT_EQ(a, c.byte) << c.component;
    }
    uint16_t r = 0, g = 0, b = 0;
    Color::none.getRGB(r, g, b);
    EXPECT_EQ(r, 65535); // the mark never reaches the platform; packed it would be white

    // Red sits in the lowest byte, green in the next and blue above it, so orange with green at
    // 127 packs to 0x007FFF.
    EXPECT_EQ(Color::red.toPacked(), 0xFFu);
    EXPECT_EQ(Color::blue.toPacked(), 0xFF0000u);
    EXPECT_EQ(Color::orange.toPacked(), 0x007FFFu);
    EXPECT_EQ(Color(0.5f, 0.25f, 1.0f, 0.0f).toPacked(), 0xFF4080u); // alpha is no part of it
}

TEST(Color, ChangesEndClamped)
{
    struct Case
    {
        const char* what;
        // Takes its colour by value, so a change works on a copy and the shared grey stays the
        // same for the next case.
        Color (*change)(Color);
        Color expected;
        // Kept apart from the expected colour, whose own alpha of 1 plays no part in the
        // comparison.
        float alpha;
    };
    const Color grey(0.5f, 0.5f, 0.5f, 0.25f);
    // The out-of-range cases show the limits at work: subtracting 0.5 from 0, 1 and 2 gives -0.5,
    // 0.5 and 1.5, which end as 0, 0.5 and 1. Alpha stays at 0.25 even when the other operand has
    // an alpha of 1.
    const Case cases[] = {
        {"lighten", [](Color c) { c.lighten(0.5f); return c; }, Color(0.75f, 0.75f, 0.75f, 1.0f), 0.25f},
        {"lighten past white", [](Color c) { c.lighten(3.0f); return c; }, Color(1.0f, 1.0f, 1.0f, 1.0f), 0.25f},
        {"darken", [](Color c) { c.darken(0.5f); return c; }, Color(0.25f, 0.25f, 0.25f, 1.0f), 0.25f},
        {"darken below black", [](Color c) { c.darken(2.0f); return c; }, Color(0.0f, 0.0f, 0.0f, 1.0f), 0.25f},
        {"negative", [](Color c) { c.subtractFrom(1, 1, 1); return c; }, Color(0.5f, 0.5f, 0.5f, 1.0f), 0.25f},
        {"subtract from 0", [](Color c) { c.subtractFrom(0, 1, 2); return c; }, Color(0.0f, 0.5f, 1.0f, 1.0f), 0.25f},
        {"halfway to white", [](Color c) { c.blendToward(Color::white, 0.5f); return c; },
         Color(0.75f, 0.75f, 0.75f, 1.0f), 0.25f},
        {"plus", [](Color c) { return c + Color::red; }, Color(1.0f, 0.5f, 0.5f, 1.0f), 0.25f},
        {"times", [](Color c) { return c * 4.0f; }, Color(1.0f, 1.0f, 1.0f, 1.0f), 0.25f},
        {"plus-equals", [](Color c) { c += Color(0.25f, 0.25f, 0.25f, 1.0f); return c; }, Color(0.75f, 0.75f, 0.75f, 1.0f),
         0.25f},
        {"minus-equals", [](Color c) { c -= Color::white; return c; }, Color(0.0f, 0.0f, 0.0f, 1.0f), 0.25f},
        {"divide", [](Color c) { c /= 2.0f; return c; }, Color(0.25f, 0.25f, 0.25f, 1.0f), 0.25f},
        {"gamma", [](Color c) { c.applyGamma(2.0f); return c; }, Color(0.25f, 0.25f, 0.25f, 1.0f), 0.25f},
    };
    for (const Case& c : cases)
    {
        const Color result = c.change(grey);
        EXPECT_EQ(result, c.expected) << c.what;
        EXPECT_EQ(result.getAlpha(), c.alpha) << c.what;
    }
    Color black = Color::black;
    black.blendToward(Color::white, 0.5f);
    EXPECT_EQ(black, Color(0.5f, 0.5f, 0.5f, 0.0f));
    EXPECT_EQ(black.getAlpha(), 1.0f);
    EXPECT_EQ(Color().copy(Color(2.0f, 0.5f, 0.5f, 1.0f)), Color(1.0f, 0.5f, 0.5f, 1.0f));
    // Gamma does not clamp: it leaves the mark's negative components to pow.
    Color mark = Color::none;
    // An exponent of 1 makes pow return its base, so the mark comes back intact; a fractional
    // exponent on a negative base would give NaN.
    mark.applyGamma(1.0f);
    EXPECT_TRUE(mark.isNone());
}

TEST(Color, ComparisonIgnoresAlpha)
{
    EXPECT_EQ(Color(), Color::black);
    EXPECT_NE(Color(), Color::white);
    EXPECT_EQ(Color(0.2f, 0.3f, 0.4f, 0.1f), Color(0.2f, 0.3f, 0.4f, 0.9f));
    const float mark = -1.0f / 255.0f;
    Color c(mark, mark, mark, 0.5f);
    c.clamp();
    EXPECT_EQ(c.getRed(), mark);
    EXPECT_EQ(c, Color::none);
}

TEST(Color, FromText)
{
    struct Case
    {
        const char* text;
        bool read;
        Color expected;
    };
    // The alpha of 0.4 differs from the 1.0 that a successful read sets, so a failed read that
    // touched it would show.
    const Color start(0.1f, 0.2f, 0.3f, 0.4f);
    // The text must be '#' and exactly six characters, read as three pairs. In "#1z0A2b" the pair
    // "1z" gives 1, "0A" gives 10 and "2b" gives 43; a pair with no leading digit gives 0 and the
    // read still succeeds.
    const Case cases[] = {
        {"#FF8000", true, Color(1.0f, 128 * third, 0.0f, 1.0f)},
        {"#ff8000", true, Color(1.0f, 128 * third, 0.0f, 1.0f)},
        {"#1z0A2b", true, Color(1 * third, 10 * third, 43 * third, 1.0f)}, // a pair ends at its first non-digit
        {"#zz+1 0", true, Color(0.0f, 0.0f, 0.0f, 1.0f)},                   // no sign, no blank
        {"#F80", false, start},
        {"FF8000", false, start},
        {"#FF80001", false, start},
        {"", false, start},
    };
    for (const Case& c : cases)
    {
        Color color = start;
        EXPECT_EQ(color.setFromString(c.text), c.read) << c.text;
        EXPECT_EQ(color, c.expected) << c.text;
        EXPECT_EQ(color.getAlpha(), c.read ? 1.0f : 0.4f) << c.text;
    }
}

} // namespace
