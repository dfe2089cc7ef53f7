/*
 * Checks through tables and single values how a version of four parts, each 0 to 255, is parsed,
 * printed, packed into a number and compared.
 */
#include "foundation/Version.h"

#include <gtest/gtest.h>

namespace
{

using zevo::Version;

// Dots, hyphens and spaces all separate parts. Missing parts and parts without leading digits are
// 0, and a fifth part is ignored. 300 wraps to 300 - 256 = 44, while a number far too long gives
// 255.
TEST(Version, ParsesLeadingDigitsOfEachPart)
{
    struct Case
    {
        const char* text;
        Version version;
    };
    const Case cases[] = {
        {"1.0", {1, 0, 0, 0}},
        {"0.7.0", {0, 7, 0, 0}},
        {"2", {2, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"1.2.3.4", {1, 2, 3, 4}},
        {"1.2.3.4.5", {1, 2, 3, 4}},
        {"300.2", {44, 2, 0, 0}},
        {"1..2", {1, 0, 2, 0}},
        {"v1.0", {0, 1, 0, 0}},
        {"1-2 3", {1, 2, 3, 0}},
        {"99999999999999999999.1", {255, 1, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Version(c.text), c.version);
    }
}

// Trailing zero parts after the second are dropped, but zeros before a nonzero part stay, as in
// 1.0.0.4.
TEST(Version, TextShowsAtLeastTwoParts)
{
    struct Case
    {
        Version version;
        const char* text;
    };
    const Case cases[] = {
        {{1, 0, 0, 0}, "1.0"},     {{0, 7, 0, 0}, "0.7"}, {{1, 2, 3, 0}, "1.2.3"},
        {{1, 0, 0, 4}, "1.0.0.4"}, {{0, 0, 0, 0}, "0.0"}, {{255, 0, 9, 0}, "255.0.9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.version.toString(), c.text);
}

TEST(Version, NumberHasTheMajorPartInTheHighestByte)
{
    // 1 shifted left by 24 bits.
    EXPECT_EQ(Version(1, 0).toNumber(), 16777216u);
    EXPECT_EQ(Version(1, 2, 3, 4).toNumber(), 0x01020304u);
    EXPECT_EQ(Version(255, 255, 255, 255).toNumber(), 0xFFFFFFFFu);
}

// An ordering holds only if it holds in each part. 1.5 against 2.0 has 1 below 2 but 5 above 0, so
// neither is at most the other; a false <= therefore does not imply >.
TEST(Version, ComparesPartByPart)
{
    struct Case
    {
        Version a, b;
        bool equal, atMost, atLeast, less, greater;
    };
    const Case cases[] = {
        {{1, 5}, {2, 0}, false, false, false, false, false}, // neither way
        {{2, 0}, {1, 5}, false, false, false, false, false},
        {{1, 0}, {1, 0}, true, true, true, false, false},
        {{1, 0}, {1, 0, 0, 1}, false, true, false, true, false},
        {{2, 1}, {1, 0}, false, false, true, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.a.toString() + " against " + c.b.toString());
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        EXPECT_EQ(c.a <= c.b, c.atMost);
        EXPECT_EQ(c.a >= c.b, c.atLeast);
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.a > c.b, c.greater);
    }
}

TEST(Version, AtLeastOverTheFirstParts)
{
    const Version a(2, 0, 5, 0);
    const Version b(1, 5, 0, 9);
    // One part compares 2 with 1 and passes; two parts also compare 0 with 5 and fail. A count of
    // zero or less compares nothing and passes.
    EXPECT_TRUE(a.isAtLeast(b, 1));
    EXPECT_FALSE(a.isAtLeast(b, 2));
    EXPECT_TRUE(a.isAtLeast(b, 0));
    EXPECT_TRUE(a.isAtLeast(b, -3));
    EXPECT_FALSE(a.isAtLeast(b, 9));
}

} // namespace
