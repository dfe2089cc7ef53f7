#include "controls/SpectrumBands.h"

#include <cmath>

#include <gtest/gtest.h>

namespace
{

using zevo::SpectrumBands;

TEST(SpectrumBands, BandsAreLogarithmicOverTheRange)
{
    EXPECT_FLOAT_EQ(SpectrumBands::bandFrequency(10.0f, 22050.0f, 0, 256), 10.0f);
    EXPECT_NEAR(SpectrumBands::bandFrequency(10.0f, 22050.0f, 128, 256), 469.6f, 0.1f);
    // A lowest frequency of 1 Hz is fine.
    EXPECT_NEAR(SpectrumBands::bandFrequency(1.0f, 100.0f, 1, 2), 10.0f, 1e-4f);
    EXPECT_EQ(SpectrumBands::limitBandCount(-5), 2);
    EXPECT_EQ(SpectrumBands::limitBandCount(1), 2);
    EXPECT_EQ(SpectrumBands::limitBandCount(256), 256);
    EXPECT_EQ(SpectrumBands::limitBandCount(1 << 20), SpectrumBands::maxBands);
}

TEST(SpectrumBands, TheLastBandOfABinNamesIt)
{
    // At 44100 Hz the 2048 bins cover 0 to 22050 Hz: every band below about 15.4 Hz lies on bin 1.
    const auto map = SpectrumBands::mapBins(10.0f, 22050.0f, 256, 2048, 44100.0f);
    ASSERT_TRUE(map.count(1));
    EXPECT_EQ(map.at(1), 14);
    EXPECT_EQ(map.begin()->first, 1);
    EXPECT_EQ(map.at(2048), 256);
    EXPECT_EQ(std::prev(map.end(), 2)->second, 255);
    EXPECT_EQ(std::prev(map.end(), 2)->first, 1986); // band 255 at 21397 Hz
    // A range that is not rising maps everything onto bin 0, without undefined arithmetic.
    const auto flat = SpectrumBands::mapBins(100.0f, 100.0f, 4, 16, 44100.0f);
    EXPECT_EQ(flat.at(0), 3);
    EXPECT_EQ(flat.at(16), 4);
}

TEST(SpectrumBands, GathersHalfTheMaximumSinceTheBandBefore)
{
    // Bands 0 and 1 share bin 1 (the map names band 1 there), band 2 starts at bin 3.
    const std::map<int32_t, int32_t> map = {{1, 2}, {3, 3}, {5, 4}};
    const std::vector<float> spectrum = {1, 0, 2, 0, 3, 0, 0, 4, 5, 0}; // magnitudes 1 to 5
    std::vector<float> values(4, -1.0f);
    SpectrumBands::gather(spectrum, 5, map, values);
    EXPECT_NEAR(values[0], 0.5f, 0.005f);
    EXPECT_NEAR(values[1], 0.5f, 0.005f); // the same value as the band before it
    EXPECT_NEAR(values[2], 1.5f, 0.005f);
    EXPECT_NEAR(values[3], 2.5f, 0.005f);

    // A shorter spectrum fills the bands it does not reach with what it has.
    std::vector<float> shorter(4, -1.0f);
    SpectrumBands::gather({2, 0}, 5, map, shorter);
    for (float v : shorter)
        EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST(SpectrumBands, SmoothsInPlaceFromTheLeft)
{
    std::vector<float> values = {0.0f, 4.0f, 0.0f, 0.0f};
    SpectrumBands::smooth(values);
    EXPECT_EQ(values, (std::vector<float>{0.0f, 2.0f, 0.5f, 0.0f}));
}

TEST(SpectrumBands, SquareRootIsCloseAndNormaliserFollows)
{
    for (float x : {1e-6f, 0.02f, 1.0f, 2.0f, 9.0f, 1234.5f, 4e6f})
        EXPECT_NEAR(SpectrumBands::approximateSqrt(x), std::sqrt(x), std::sqrt(x) * 0.005f) << x;
    EXPECT_EQ(SpectrumBands::approximateSqrt(0.0f), 0.0f);
    EXPECT_EQ(SpectrumBands::approximateSqrt(-1.0f), 0.0f);

    EXPECT_FLOAT_EQ(SpectrumBands::nextNormaliser(1.0f, 2.0f), 2.0f);
    EXPECT_FLOAT_EQ(SpectrumBands::nextNormaliser(1.0f, 0.5f), 0.975f);
    EXPECT_FLOAT_EQ(SpectrumBands::nextNormaliser(0.06f, 0.0f), std::pow(10.0f, -1.2f));
}

} // namespace
