/*
 * Pins down how a block goes down to a target rate and back to the host rate at unchanged length,
 * in hold and linear mode. Tables give the exact samples, and other tests cover what must not
 * happen: reading past the block, carrying samples into the next one, or writing while the
 * resampler is off. The resample helper builds a new plug-in and resampler for each call, so no
 * table row depends on an earlier one.
 */
#include "plugin/audio/Resampler.h"

#include "tests/support/AudioFixtures.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

using namespace zevo;
using test::Channel;
using test::holding;
using test::valid;

const std::vector<float> ramp = {1, 2, 3, 4, 5, 6, 7, 8};

// One block through a resampler at a host rate of 44100 Hz.
std::vector<float> resample(int32_t mode, int32_t target, const std::vector<float>& input)
{
    // The resampler is given a pointer to the plug-in, which is declared first and so outlives it.
    test::RatePlugin plugin(44100);
    Resampler resampler(&plugin, mode, target);
    Channel output(static_cast<int32_t>(input.size()), nullptr);
    // As many frames come out as went in, whatever the target rate.
    EXPECT_EQ(resampler.process(holding(input), output), static_cast<int32_t>(input.size()));
    return valid(output);
}

TEST(Resampler, RatiosFollowTheHostRate)
{
    test::RatePlugin plugin(48000);
    Resampler resampler(&plugin, Resampler::modeLinear, 12000);
    // The ratio is target over host rate, 12000 / 48000 = 0.25, and a new target changes it at
    // once.
    EXPECT_EQ(resampler.getRatio(), 0.25);
    EXPECT_EQ(resampler.getInverseRatio(), 4.0);
    resampler.setTargetRate(24000);
    EXPECT_EQ(resampler.getRatio(), 0.5);
}

TEST(Resampler, HoldModeTable)
{
    struct Case
    {
        int32_t target;
        std::vector<float> expected;
    };
    // The rows fit one rule: with step = host rate / target, frame i takes the sample at step ×
    // round(i / step - 0.5). At 22050 the step is 2: frame 4 gives 1.5, rounded to 2, so index 4
    // with value 5, while frame 2 gives 0.5, rounded to 0, so index 0 with value 1.
    const Case cases[] = {
        {22050, {1, 1, 1, 3, 5, 5, 5, 7}},
        // Exact halves go to the even index, so even equal rates hold pairs.
        {44100, {1, 1, 3, 3, 5, 5, 7, 7}},
        {11025, {1, 1, 1, 1, 1, 5, 5, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resample(Resampler::modeHold, c.target, ramp), c.expected) << c.target;
}

TEST(Resampler, LinearModeTable)
{
    struct Case
    {
        int32_t target;
        std::vector<float> input, expected;
    };
    // At 22050 the ramp goes down to 1, 3, 5, 7 and the way back fills in the means. The eighth
    // frame has no later sample to lean on and repeats the 7, whereas seven frames end on a kept
    // sample and come back whole.
    const Case cases[] = {
        {44100, ramp, ramp},
        {44100, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7}},
        {22050, ramp, {1, 2, 3, 4, 5, 6, 7, 7}},
        {22050, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7}},
        // Above the host rate the pass back reads only samples of the pass down.
        {88200, ramp, ramp},
        {44100, {5}, {5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resample(Resampler::modeLinear, c.target, c.input), c.expected)
            << c.target << " " << c.input.size();
}

TEST(Resampler, EqualRatesReturnTheInputForEveryLength)
{
    // The fixed seed makes a failure repeatable. On a ramp the mean of two neighbours equals the
    // sample between them, (1 + 3) / 2 = 2, so random values show errors that a ramp would hide.
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int32_t length = 1; length <= 40; ++length)
    {
        std::vector<float> input(static_cast<size_t>(length));
        for (float& x : input)
            x = value(generator);
        EXPECT_EQ(resample(Resampler::modeLinear, 44100, input), input) << length;
    }
}

TEST(Resampler, ReadsNothingBeyondTheBlock)
{
    // The block is a view on the first seven samples; what follows them must not reach the output.
    for (const int32_t target : {44100, 22050, 11025, 88200})
        for (const int32_t mode : {Resampler::modeHold, Resampler::modeLinear})
        {
            test::RatePlugin plugin(44100);
            Resampler resampler(&plugin, mode, target);
            // NaN spreads through arithmetic, even when multiplied by a weight of 0, so an
            // interpolation that touches the eighth sample shows in the output.
            Channel storage = holding({1, 2, 3, 4, 5, 6, 7, NAN});
            const Channel input(storage, 0, 7);
            Channel output(7, nullptr);
            EXPECT_EQ(resampler.process(input, output), 7);
            for (const float y : valid(output))
                EXPECT_TRUE(std::isfinite(y)) << target << " mode " << mode;
        }
}

TEST(Resampler, LinearBlocksStandAlone)
{
    test::RatePlugin plugin(44100);
    // 44100 / 14700 is a step of 3, so the last frames of six would need a sample from the next
    // block. Anything carried over would make the second block differ from the one a fresh
    // resampler gives.
    Resampler resampler(&plugin, Resampler::modeLinear, 14700);
    const std::vector<float> first = {0, 1, 2, 3, 4, 5}, second = {6, 7, 8, 9, 10, 11};
    Channel output(6, nullptr);
    resampler.process(holding(first), output);
    const std::vector<float> firstAlone = valid(output);
    resampler.process(holding(second), output);
    const std::vector<float> secondAfterFirst = valid(output);

    Resampler fresh(&plugin, Resampler::modeLinear, 14700);
    fresh.process(holding(second), output);
    EXPECT_EQ(valid(output), secondAfterFirst);
    EXPECT_EQ(firstAlone, resample(Resampler::modeLinear, 14700, first));
}

TEST(Resampler, OffLeavesTheOutputAlone)
{
    test::RatePlugin plugin(44100);
    Resampler resampler(&plugin, Resampler::modeOff, 22050);
    Channel output = holding({9, 9, 9});
    // A result of 0 means that nothing was written, so a caller must go on with its own input.
    EXPECT_EQ(resampler.process(holding(ramp), output), 0);
    EXPECT_EQ(valid(output), std::vector<float>({9, 9, 9}));
    Channel channel = holding(ramp);
    EXPECT_EQ(resampler.processInPlace(channel), 0);
    EXPECT_EQ(valid(channel), ramp);
}

TEST(Resampler, InPlaceGoesThroughTheWorkingChannel)
{
    test::RatePlugin plugin(44100);
    Resampler hold(&plugin, Resampler::modeHold, 22050);
    Channel channel = holding(ramp);
    // Written straight over itself from front to back, the block would go wrong: frame 2 becomes
    // 1, and frame 3, which needs the old 3 from there, would get 1 too.
    EXPECT_EQ(hold.processInPlace(channel), 8);
    EXPECT_EQ(valid(channel), std::vector<float>({1, 1, 1, 3, 5, 5, 5, 7}));

    Resampler linear(&plugin, Resampler::modeLinear, 22050);
    channel = holding(ramp);
    EXPECT_EQ(linear.processInPlace(channel), 8);
    EXPECT_EQ(valid(channel), std::vector<float>({1, 2, 3, 4, 5, 6, 7, 7}));
}

TEST(Resampler, RatesItCannotServeTurnItOffWithOneLogLine)
{
    // Captures from before the resampler exists, so a message from its constructor is seen as
    // well.
    test::LogCapture log;
    test::RatePlugin plugin(44100);
    Resampler resampler(&plugin, Resampler::modeLinear, 0);
    EXPECT_FALSE(resampler.hasUsableRates());
    resampler.setTargetRate(-5);
    Channel output = holding({9, 9});
    EXPECT_EQ(resampler.process(holding({1, 2}), output), 0);
    EXPECT_EQ(valid(output), std::vector<float>({9, 9}));
    // The one line names 0 Hz, the first bad target. The change to -5 and the call to process add
    // no further line.
    EXPECT_THAT(log.texts(), testing::ElementsAre(
                                 "resampler off: no use for a target of 0 Hz at a host rate of 44100 Hz"));

    // Being off is not final: a usable target brings the same object back to work.
    resampler.setTargetRate(22050);
    EXPECT_TRUE(resampler.hasUsableRates());
    EXPECT_EQ(resampler.process(holding({1, 2}), output), 2);
}

} // namespace
