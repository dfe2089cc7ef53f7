/*
 * Checks the values a Font starts with, how a line height of 0 is filled in, and that the change
 * forms go through the virtual setters.
 */
#include "editor/Font.h"

#include <gtest/gtest.h>

namespace
{

using zevo::Font;

TEST(Font, DefaultsAndALineHeightOfZero)
{
    const Font plain;
    EXPECT_EQ(plain, Font("Arial", 12, 0, 1, 9, 14));
    EXPECT_EQ(plain.getFace(), "Arial");
    EXPECT_EQ(plain.getAlignment(), Font::alignLeft | Font::alignTop);

    // A line height of 0 is replaced by one that fits the font, 12 for Verdana at 10 and 14 for
    // Arial at 12; 0.5 is kept.
    EXPECT_FLOAT_EQ(Font("Verdana", 10, 0, 1, 9, 0).getLineHeight(), 12.0f);
    EXPECT_FLOAT_EQ(Font("Verdana", 10, 0, 1, 9, 0.5f).getLineHeight(), 0.5f);
    EXPECT_FLOAT_EQ(Font("Arial", 12, 0, 1, 9, 0).getLineHeight(), 14.0f);
}

TEST(Font, SettersStoreWhatTheyAreGiven)
{
    Font font;
    font.multiplySize(2);
    EXPECT_FLOAT_EQ(font.getSize(), 24.0f);
    // Scaling the size leaves the line height alone: it is still 14 at size 24 and at size 6.
    EXPECT_FLOAT_EQ(font.getLineHeight(), 14.0f);
    font.divideSize(4);
    EXPECT_FLOAT_EQ(font.getSize(), 6.0f);

    font.setWeight(7);
    EXPECT_EQ(font.getWeight(), 7);
    font.setStyle(Font::styleItalic);
    font.setFace("04b03");
    EXPECT_EQ(font, Font("04b03", 6, 1, 7, 9, 14));
}

TEST(Font, TheSecondFormsReachAnOverriddenSetter)
{
    struct Bold : Font
    {
        void setWeight(int32_t) override { Font::setWeight(3); }
        void setStyle(int32_t style) override { Font::setStyle(style | 2); }
        void setAlignment(int32_t) override { Font::setAlignment(4); }
    } font;
    // Stored directly, these would read back as 0, 1 and 9; through the overrides they become 3, 1
    // | 2 = 3 and 4.
    font.changeWeight(0);
    font.changeStyle(1);
    font.changeAlignment(9);
    EXPECT_EQ(font.getWeight(), 3);
    EXPECT_EQ(font.getStyle(), 3);
    EXPECT_EQ(font.getAlignment(), 4);
}

} // namespace
