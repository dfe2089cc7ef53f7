/*
 * Feeds NaN and both infinities into the settings of the audio blocks and requires the same
 * behaviour as for a setting of 0. Each row builds a fresh block, applies the value, runs it for a
 * while and returns everything observable as raw bits. The run with 0 is the reference, so no
 * expected numbers are written down and the test holds when a block's curve changes. One bad value
 * that stuck in a block's state would show in the later blocks or steps.
 */
#include "plugin/audio/Gainer.h"
#include "plugin/audio/Saturator.h"
#include "plugin/audio/VUMeter.h"
#include "plugin/audio/ValueSmoother.h"

#include "platform/Clock.h"
#include "tests/support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace
{

using namespace zevo;
using test::holding;
using test::valid;

// Three blocks of a sine through the block, every output sample as bits.
template <class Block>
std::vector<uint32_t> outputs(Block& block, int32_t n)
{
    // Bits instead of floats, because NaN compares unequal even to itself and -0 equals 0.
    // Comparing bits treats both exactly.
    std::vector<uint32_t> bits;
    for (int32_t b = 0; b < 3; ++b)
    {
        std::vector<float> samples(static_cast<size_t>(n));
        // The phase runs on from block to block through b * n + i, so the signal has no jump and
        // differences come from the block's own state.
        for (int32_t i = 0; i < n; ++i)
            samples[static_cast<size_t>(i)] = 0.8f * std::sin(0.01f * static_cast<float>(b * n + i));
        auto channel = holding(samples);
        block.processInPlace(channel);
        for (const float y : valid(channel))
            bits.push_back(std::bit_cast<uint32_t>(y));
    }
    return bits;
}

std::vector<uint32_t> currents(ValueSmoother& smoother)
{
    std::vector<uint32_t> bits;
    for (int32_t b = 0; b < 3; ++b)
    {
        // Three steps of 200 make 600, past the 512 the smoothers here are made with, so the
        // values are taken on the way at 200 and 400 and again after the end.
        smoother.advance(200);
        bits.push_back(std::bit_cast<uint32_t>(smoother.getCurrent()));
        bits.push_back(std::bit_cast<uint32_t>(smoother.getTarget()));
    }
    return bits;
}

TEST(NonFiniteSetting, CountsAsZeroInEveryBlock)
{
    struct Row
    {
        const char* setting;
        // Takes the setting's value and returns the bits of the whole run. Nothing is captured, so
        // no state passes from one value to the next.
        std::function<std::vector<uint32_t>(float)> run;
    };
    const Row rows[] = {
        {"saturator amount",
         [](float v)
         {
             Saturator saturator;
             saturator.setAmount(v);
             return outputs(saturator, 512);
         }},
        {"gainer gain",
         [](float v)
         {
             Gainer gainer;
             gainer.setGain(v);
             return outputs(gainer, 256);
         }},
        {"gainer ramp time",
         [](float v)
         {
             Gainer gainer;
             // Set before the gain, so that the way to 0.5 already uses this time. The smoother's
             // length is added to the bits, because it shows directly what the time was turned
             // into.
             gainer.setRampTime(v);
             gainer.setGain(0.5f);
             std::vector<uint32_t> bits = outputs(gainer, 256);
             bits.push_back(static_cast<uint32_t>(gainer.getGainSmoother().getLength()));
             return bits;
         }},
        {"smoother's first value",
         [](float v)
         {
             ValueSmoother smoother(512, v);
             smoother.setTarget(0.5f);
             return currents(smoother);
         }},
        {"smoother target",
         [](float v)
         {
             ValueSmoother smoother(512, 0.3f);
             smoother.setTarget(v);
             return currents(smoother);
         }},
        {"smoother target while held",
         [](float v)
         {
             ValueSmoother smoother(512, 0.3f);
             smoother.hold(true);
             // The value arrives while the smoother is held and takes effect after the release, a
             // different path from setting the target directly.
             smoother.setTarget(v);
             smoother.hold(false);
             return currents(smoother);
         }},
        {"smoother current",
         [](float v)
         {
             ValueSmoother smoother(512, 0.3f);
             smoother.setCurrent(v);
             smoother.setTarget(0.5f);
             return currents(smoother);
         }},
        {"smoother hold value",
         [](float v)
         {
             ValueSmoother smoother(512, 0.3f);
             // Set before hold(true), so the held output is taken from this value.
             smoother.setHoldValue(v);
             smoother.hold(true);
             return currents(smoother);
         }},
        {"meter hold time",
         [](float v)
         {
             platform::ManualClock clock(10.0);
             // Installed before the meter is made and removed before the local clock goes out of
             // scope, since the time source is global and keeps a pointer to it.
             platform::setTimeSource(&clock);
             VUMeterPeak meter;
             meter.setHoldTime(v);
             std::vector<uint32_t> bits;
             for (int i = 0; i < 20; ++i)
             {
                 clock.advance(0.1);
                 // One peak of 0.9 and then 0.2 for the rest of the two seconds: the peaks read at
                 // each tenth of a second show how long the 0.9 is held and how it falls.
                 meter.update(i == 0 ? 0.9f : 0.2f);
                 bits.push_back(std::bit_cast<uint32_t>(meter.getPeak()));
             }
             platform::setTimeSource(nullptr);
             return bits;
         }},
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.setting);
        // Run anew for each row, and also the proof that the row works with a plain 0.
        const std::vector<uint32_t> zero = row.run(0.0f);
        for (const float v : {std::numeric_limits<float>::quiet_NaN(), inf, -inf})
            EXPECT_EQ(row.run(v), zero) << v;
    }
}

} // namespace
