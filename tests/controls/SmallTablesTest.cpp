/*
 * Checks small pure functions that choose a button's picture, write a number in a fixed width and
 * cut the strip drawn beside a slider's handle. They share no state, so each case stands alone,
 * and the expected values pin down rounding, ties and limits.
 */
#include "controls/ButtonState.h"
#include "controls/DigitText.h"
#include "controls/RangeGeometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace zevo
{
namespace
{

TEST(ButtonState, ExactValuesThenNearestWithTiesToOn)
{
    EXPECT_EQ(buttonState(0.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(buttonState(1.0f, 0.0f, 1.0f), 1);
    EXPECT_EQ(buttonState(0.9f, 0.0f, 1.0f), 0); // off at zero: only the on value itself is on
    // 0.5 is equally far from 0.25 and 0.75, and the tie goes to on. 0.4 is 0.15 from off and 0.35
    // from on, so it is off.
    EXPECT_EQ(buttonState(0.5f, 0.25f, 0.75f), 1);
    EXPECT_EQ(buttonState(0.4f, 0.25f, 0.75f), 0);
    EXPECT_EQ(buttonState<int32_t>(3, 0, 3), 1);
    EXPECT_EQ(buttonState<int32_t>(2, 1, 3), 1);
    EXPECT_EQ(buttonState(true, false, true), 1);
}

TEST(ButtonState, ChoiceFramesSpreadOverTheChoices)
{
    // Frames 0 and 1 are not choice frames, so a strip of five leaves 2, 3 and 4 for the choices.
    const int32_t five[] = {2, 3, 4};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(choiceFrame(5, i, 3), five[i]) << i;
    // Six choices share three frames unevenly. The table agrees with i x 3 / 6 rounded with halves
    // to even: 0, 0.5, 1, 1.5, 2, 2.5 become 0, 0, 1, 2, 2, 2.
    const int32_t six[] = {2, 2, 3, 4, 4, 4};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(choiceFrame(5, i, 6), six[i]) << i;
    EXPECT_EQ(choiceFrame(2, 0, 3), -1); // no choice frames
    EXPECT_EQ(choiceFrame(5, 0, 0), -1); // no choices
}

TEST(DigitText, WidthsAndTexts)
{
    EXPECT_EQ(DigitText::widthOf(0), 1);
    EXPECT_EQ(DigitText::widthOf(9), 1);
    EXPECT_EQ(DigitText::widthOf(100), 3);
    EXPECT_EQ(DigitText::widthOf(-20), 3);
    // The smallest int32_t has no positive counterpart in 32 bits, so counting its digits must not
    // negate it in that type.
    EXPECT_EQ(DigitText::widthOf(std::numeric_limits<int32_t>::min()), 11);

    struct Case
    {
        int32_t value;
        int32_t digits;
        const char* text;
    };
    // The width is a minimum: longer numbers are never cut. Zero becomes dashes, and a huge width
    // is limited.
    const Case cases[] = {
        {7, 3, "007"}, {123, 3, "123"}, {4567, 3, "4567"}, {0, 3, "---"}, {0, 0, ""}, {-5, 3, "-05"},
        {std::numeric_limits<int32_t>::min(), 3, "-2147483648"}, {1, 1000000, "00000000000000000000000000000001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DigitText::format(c.value, c.digits), c.text) << c.value << " in " << c.digits;
}

TEST(RangeGeometry, StripFromTheHandleEdge)
{
    using namespace RangeGeometry;
    const Rect image(0, 0, 10, 200);
    const Rect handle(0, 60, 12, 20);
    struct Case
    {
        int32_t direction;
        float value;
        int32_t top;
        int32_t bottom;
    };
    const Case cases[] = {
        {minToMax, 0.25f, 15, 60}, // round(181 x 0.25) = 45 rows above the handle
        {minToMax, 0.5f, 0, 60},   // 90 rows wanted, 60 of room
        {centered, -0.5f, 80, 170},
        {maxToMin, 0.25f, 80, 125},
    };
    for (const Case& c : cases)
    {
        // Source and destination are the same image rectangle, so the strip has to come out equal
        // in both.
        const auto strip = verticalStrip(image, image, handle, c.direction, c.value);
        ASSERT_TRUE(strip) << c.direction << " at " << c.value;
        EXPECT_EQ(strip->source.top, c.top) << c.direction << " at " << c.value;
        EXPECT_EQ(strip->source.bottom, c.bottom) << c.direction << " at " << c.value;
        EXPECT_EQ(strip->destination, strip->source);
    }
    EXPECT_FALSE(verticalStrip(image, image, handle, minToMax, 0.0f));
    EXPECT_FALSE(verticalStrip(image, image, Rect(), minToMax, 0.5f)); // no slider: no room
}

} // namespace
} // namespace zevo
