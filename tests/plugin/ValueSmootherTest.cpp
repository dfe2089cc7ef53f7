/*
 * Checks a smoother that moves a value to its target over a ramp given in samples. Setting a
 * target starts the ramp; each advance takes a block length, answers the change per sample for
 * that block and leaves the value at the block's end. A hold replaces the target for a while and
 * remembers the one to return to.
 */
#include "plugin/audio/ValueSmoother.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

using zevo::ValueSmoother;

TEST(ValueSmoother, AdvanceSpreadsTheChangeOverTheLargerOfBlockAndRampLeft)
{
    struct Case
    {
        std::vector<int32_t> blocks;
        std::vector<double> steps;
        std::vector<float> values;
    };
    // In the third case 100 samples leave 412 of the ramp; the next block of 600 is longer, so the
    // remaining change is spread over 600. In the last, an empty block answers the step but moves
    // nothing.
    const Case cases[] = {
        {{256, 256, 256}, {1.0 / 512, 1.0 / 512, 0.0}, {0.5f, 1.0f, 1.0f}},
        {{600}, {1.0 / 600}, {1.0f}},
        {{100, 600}, {1.0 / 512, (1.0 - 100.0 / 512) / 600}, {float(100.0 / 512), 1.0f}},
        {{0, 512}, {1.0 / 512, 1.0 / 512}, {0.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        ValueSmoother smoother(512);
        smoother.setTarget(1.0f);
        for (size_t i = 0; i < c.blocks.size(); ++i)
        {
            EXPECT_DOUBLE_EQ(smoother.advance(c.blocks[i]), c.steps[i]) << "block " << i;
            EXPECT_FLOAT_EQ(smoother.getCurrent(), c.values[i]) << "block " << i;
        }
        EXPECT_TRUE(smoother.isDone());
    }
}

TEST(ValueSmoother, EveryRampEndsExactlyAtItsTarget)
{
    // Float rounding of the last step would otherwise leave about one ramp in twelve a hair away.
    uint32_t seed = 12345;
    // A fixed seed makes a failing ramp repeatable. The unsigned product wraps by definition, and
    // the shift drops the low bits, which repeat soonest in such a generator.
    auto next = [&seed](uint32_t range)
    {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int ramp = 0; ramp < 2000; ++ramp)
    {
        ValueSmoother smoother(512);
        smoother.setCurrent(float(next(1000000)) / 999983.0f);
        // Every other ramp ends at 0, the value that users of the smoother may test for exactly.
        const float target = ramp % 2 ? 0.0f : float(next(1000)) / 997.0f;
        smoother.setTarget(target);
        while (!smoother.isDone())
            smoother.advance(int32_t(next(1100)) + 1);
        ASSERT_EQ(smoother.getCurrent(), target) << "ramp " << ramp;
    }
}

TEST(ValueSmoother, HoldRampsToTheHoldValueAndBack)
{
    ValueSmoother smoother(512);
    smoother.setTarget(0.8f);
    smoother.advance(512);
    smoother.hold(true);
    EXPECT_TRUE(smoother.isHeld());
    EXPECT_EQ(smoother.getTarget(), 0.0f);
    EXPECT_FALSE(smoother.isDone());
    smoother.hold(true); // no change: the ramp goes on
    smoother.advance(256);
    EXPECT_FLOAT_EQ(smoother.getCurrent(), 0.4f);
    smoother.setTarget(0.3f); // waits for the hold to end
    EXPECT_EQ(smoother.getTarget(), 0.0f);
    // Setting the target during the hold must not restart the ramp: its last 256 samples end at 0,
    // where a new ramp would stand at 0.2.
    smoother.advance(256);
    EXPECT_EQ(smoother.getCurrent(), 0.0f);

    smoother.hold(false);
    EXPECT_EQ(smoother.getTarget(), 0.3f);
    smoother.advance(512);
    EXPECT_EQ(smoother.getCurrent(), 0.3f);
    // Ending a hold that isn't active does nothing; a new ramp would make isDone false.
    smoother.hold(false);
    EXPECT_TRUE(smoother.isDone());
}

TEST(ValueSmoother, TheSameTargetStillStartsAFullRamp)
{
    ValueSmoother smoother(512, 1.0f);
    EXPECT_EQ(smoother.advance(64), 0.0); // idle: position 0 of a ramp to where it is
    smoother.setTarget(0.5f);
    smoother.advance(256);
    smoother.setTarget(0.5f);
    // The first 256 samples went from 1.0 to 0.75. The second setTarget begins another 512 samples
    // from there, so the step is half of what the old ramp would have had left.
    EXPECT_DOUBLE_EQ(smoother.advance(256), (0.5 - 0.75) / 512);
}

} // namespace
