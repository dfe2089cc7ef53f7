/*
 * Checks how a block of spectrum pairs becomes one value per display column plus a vertical scale.
 * The column axis is tested alone first, then blocks of one pair, and last a rising block and
 * blocks too short to hold a pair.
 */
#include "controls/FFTDisplay.h"

#include <cmath>

#include <gtest/gtest.h>

namespace
{

using zevo::FFTDisplay;

TEST(FFTDisplay, ColumnsReadALogarithmicAxis)
{
    const size_t n = 4096;
    // Column 0 has (high - low)^0 = 1, so it reads at 10 + 1 = 11 rather than at 10. The last
    // column has exponent 199/200 and stays short of the top.
    EXPECT_DOUBLE_EQ(FFTDisplay::position(0, 200, 10, 28000, n), 11.0 * n / 27990.0 * 0.5);
    EXPECT_NEAR(FFTDisplay::position(199, 200, 10, 28000, n),
                (10.0 + std::pow(27990.0, 199.0 / 200.0)) * n / 27990.0 * 0.5, 1e-9);
}

TEST(FFTDisplay, ScaleFillsTheHeightWithAFloorOfTwo)
{
    struct Case
    {
        float magnitude; // of the one pair
        float value;
        float scale;
    };
    // Values are log2(magnitude / sqrt 2), and the scale is one over the largest absolute value
    // rounded up, at least 2: 5.2 gives 1/6, -3.5 gives 1/4 and 1.5 gives 1/2.
    const Case cases[] = {
        {5.0f, float(std::log2(5.0 / std::sqrt(2.0))), 0.5f},
        {4.0f, 1.5f, 0.5f},
        {float(std::sqrt(2.0) * std::pow(2.0, 5.2)), 5.2f, 1.0f / 6.0f},
        {float(std::sqrt(2.0) * std::pow(2.0, -3.5)), -3.5f, 0.25f},
        {0.0f, 0.0f, 0.5f}, // silence draws nothing
    };
    for (const Case& c : cases)
    {
        std::vector<float> values;
        const float scale = FFTDisplay::convert({c.magnitude, 0.0f}, 200, 10, 28000, values);
        ASSERT_EQ(values.size(), 200u);
        EXPECT_FLOAT_EQ(scale, c.scale) << c.magnitude;
        // One pair gives the same value in every column.
        for (float v : values)
            ASSERT_NEAR(v, c.value, 1e-5f) << c.magnitude;
    }
}

TEST(FFTDisplay, InterpolatesBetweenPairsAndRefusesShortBlocks)
{
    // A rising magnitude over 64 pairs: the columns rise with it, never past the last pair.
    std::vector<float> block;
    for (int i = 0; i < 64; ++i)
    {
        block.push_back(float(i + 1));
        block.push_back(0.0f);
    }
    block.push_back(99.0f); // an odd float is left out
    std::vector<float> values;
    FFTDisplay::convert(block, 50, 10, 28000, values);
    ASSERT_EQ(values.size(), 50u);
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_GE(values[i], values[i - 1]) << i;
    // The last pair has magnitude 64, so log2(64 / sqrt 2) = 5.5 is the ceiling for every column.
    EXPECT_LE(values.back(), float(std::log2(64.0 / std::sqrt(2.0))) + 1e-5f);

    for (const std::vector<float>& shortBlock : {std::vector<float>{}, std::vector<float>{1.0f}})
    {
        // The entry put in beforehand shows that a refused block empties the output instead of
        // leaving old columns.
        std::vector<float> none = {1.0f};
        EXPECT_FLOAT_EQ(FFTDisplay::convert(shortBlock, 50, 10, 28000, none), 0.5f);
        EXPECT_TRUE(none.empty());
    }
}

} // namespace
