/*
 * Tests the level and peak logic of a meter and the mapping of its level to LEDs, with no control
 * or clock involved. Levels go in as linear values and are kept in decibels. Time passes only
 * through elapse(), so the hold can be stepped exactly. The LED functions are separate: one
 * completes a list of thresholds, the other counts how many of them a level lights.
 */
#include "controls/MeterBallistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using namespace zevo;

constexpr float minusInfinity = -std::numeric_limits<float>::infinity();

TEST(MeterBallisticsTest, LevelsAreTakenInDecibelsAndWhatIsNoLevelIsSilence)
{
    struct Case
    {
        float linear;
        float decibels;
    };
    for (const Case& c : {Case{1.0f, 0.0f}, Case{0.5f, -6.0206f}, Case{2.0f, 6.0206f}, Case{0.0f, minusInfinity},
                          Case{-0.5f, minusInfinity}, Case{std::nanf(""), minusInfinity}})
    {
        MeterBallistics meter;
        meter.takeLevel(c.linear);
        // The difference of two infinities is NaN, which no tolerance can judge, so infinite
        // results are compared for equality.
        if (std::isinf(c.decibels))
            EXPECT_EQ(meter.getLevel(), c.decibels) << c.linear;
        else
            EXPECT_NEAR(meter.getLevel(), c.decibels, 1e-4) << c.linear;
    }
}

TEST(MeterBallisticsTest, APeakHoldsForTheHoldTimeThenFalls)
{
    MeterBallistics meter;
    EXPECT_EQ(meter.getLevel(), MeterBallistics::restDecibels);
    EXPECT_EQ(meter.getPeak(), MeterBallistics::restDecibels);
    // This is the linear level for -3 dB, the inverse of 20 * log10.
    meter.takeLevel(std::pow(10.0f, -3.0f / 20.0f));
    EXPECT_NEAR(meter.getPeak(), -3.0f, 1e-4);
    EXPECT_FLOAT_EQ(meter.getHoldRemaining(), 2.0f);
    // Quieter levels move the level, not the peak, nor its hold.
    for (int tick = 0; tick < 23; ++tick)
    {
        meter.takeLevel(0.1f);
        EXPECT_FALSE(meter.elapse(1.0 / 12.0)) << tick;
    }
    EXPECT_NEAR(meter.getPeak(), -3.0f, 1e-4);
    EXPECT_NEAR(meter.getLevel(), -20.0f, 1e-4);
    // The return value is true only on the tick that ends the hold, when the peak drops to minus
    // infinity and the hold time is full again.
    EXPECT_TRUE(meter.elapse(1.0 / 12.0)); // 24 ticks of a twelfth: 2 s
    EXPECT_EQ(meter.getPeak(), minusInfinity);
    EXPECT_FLOAT_EQ(meter.getHoldRemaining(), 2.0f);
    // The next level, however low, is the new peak.
    meter.takeLevel(0.001f);
    EXPECT_NEAR(meter.getPeak(), -60.0f, 1e-3);
}

TEST(MeterBallisticsTest, AHigherLevelRenewsTheHoldAndAResetRests)
{
    MeterBallistics meter(1.0f);
    meter.takeLevel(0.5f);
    meter.elapse(0.75);
    // A quarter of a second was left when the higher level came. With the hold back at 1 s, the
    // next 0.75 s does not end it; without the renewal it would have.
    meter.takeLevel(0.8f);
    EXPECT_FLOAT_EQ(meter.getHoldRemaining(), 1.0f);
    EXPECT_FALSE(meter.elapse(0.75));
    EXPECT_NEAR(meter.getPeak(), MeterBallistics::toDecibels(0.8f), 1e-6);
    const MeterBallistics copy(meter);
    EXPECT_EQ(copy.getPeak(), meter.getPeak());
    EXPECT_EQ(copy.getHoldTime(), 1.0f);
    // A reset goes back to the resting value of a new meter, for the level and the peak alike.
    meter.reset();
    EXPECT_EQ(meter.getLevel(), MeterBallistics::restDecibels);
    EXPECT_EQ(meter.getPeak(), MeterBallistics::restDecibels);
}

TEST(MeterLedsTest, ThresholdsFromTheSkinContinueLinearly)
{
    struct Case
    {
        int32_t count;
        std::vector<float> values;
        std::vector<float> expected;
    };
    // Missing thresholds continue with the last step given: 0 and -12 are followed by -24. A
    // single value continues in steps of -3, and an empty list starts at 0. Values beyond the
    // number of LEDs are dropped.
    const std::vector<Case> cases = {
        {4, {}, {0.0f, -3.0f, -6.0f, -9.0f}},
        {5, {0.0f, -2.0f}, {0.0f, -2.0f, -4.0f, -6.0f, -8.0f}},
        {4, {6.0f, 0.0f, -12.0f}, {6.0f, 0.0f, -12.0f, -24.0f}},
        {3, {-1.0f}, {-1.0f, -4.0f, -7.0f}},
        {2, {0.0f, -1.0f, -2.0f}, {0.0f, -1.0f}},
        {0, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(meterLeds::thresholds(c.count, c.values), c.expected) << c.count;
}

TEST(MeterLedsTest, TheRoundedLevelLightsFromTheBottomUp)
{
    const std::vector<float> thresholds = {0.0f, -3.0f, -6.0f, -9.0f};
    struct Case
    {
        float level;
        int32_t lit;
    };
    // Thresholds are listed from the top LED down and counted from the end. A level of -4.4 rounds
    // to -4 and reaches -9 and -6, so two light; -2.6 rounds to -3 and reaches the third, while
    // -9.6 rounds to -10 and reaches none.
    for (const Case& c : {Case{-4.4f, 2}, Case{-2.6f, 3}, Case{0.0f, 4}, Case{-9.4f, 1}, Case{-9.6f, 0},
                          Case{minusInfinity, 0}, Case{12.0f, 4}})
        EXPECT_EQ(meterLeds::litCount(c.level, thresholds), c.lit) << c.level;
    // The count stops at the first threshold the level does not reach.
    EXPECT_EQ(meterLeds::litCount(-5.0f, {0.0f, -6.0f, -3.0f}), 0);
}

} // namespace
