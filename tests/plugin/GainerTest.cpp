/*
 * Checks the gain that a Gainer applies sample by sample: the linear ramp after a change, the hold
 * at its end, and what bypass, reset and the host's sample rate do to both. Most tests send blocks
 * of ones through it, so the output is the gain itself. The ramp's state carries over from block
 * to block, which is why the tests run whole blocks merely to finish a ramp before they look at
 * the settled gain.
 */
#include "plugin/audio/Gainer.h"

#include "tests/support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using namespace zevo;
using test::Channel;
using test::holding;
using test::valid;

// One block of n ones through the gainer: the gain of every sample.
std::vector<float> gains(Gainer& gainer, int32_t n)
{
    Channel channel = holding(std::vector<float>(n, 1.0f));
    gainer.processInPlace(channel);
    return valid(channel);
}

TEST(Gainer, RampsPerSampleThenHoldsTheGain)
{
    Gainer gainer;
    gainer.setGain(0.5f);
    EXPECT_EQ(gainer.getGain(), 0.5f);
    struct Block
    {
        float first, last;
    };
    // The default ramp takes 512 samples, so going from 1 to 0.5 moves 1/1024 a sample. The first
    // block of 256 ends at 1 - 255/1024, the second carries on from 0.75, and the third holds 0.5.
    for (const Block& block :
         {Block{1.0f, 0.75f + 1 / 1024.0f}, Block{0.75f, 0.5f + 1 / 1024.0f}, Block{0.5f, 0.5f}})
    {
        const std::vector<float> g = gains(gainer, 256);
        EXPECT_FLOAT_EQ(g.front(), block.first);
        EXPECT_FLOAT_EQ(g[128], block.first == 0.5f ? 0.5f : block.first - 128 / 1024.0f);
        EXPECT_FLOAT_EQ(g.back(), block.last);
    }
}

TEST(Gainer, UnityWithoutARampCopiesTheInput)
{
    Gainer gainer;
    // -1e-38 is denormal: a multiplication with denormals flushed would make it zero, while a copy
    // keeps it.
    const std::vector<float> signal = {0.3f, -1e-38f, 7.0f};
    Channel output(16, nullptr);
    EXPECT_EQ(gainer.process(holding(signal), output), 3);
    EXPECT_EQ(valid(output), signal);
}

TEST(Gainer, BypassRampsToUnityAndIgnoresNewGains)
{
    Gainer gainer;
    gainer.setGain(0.5f);
    gains(gainer, 512);
    gainer.setFlags(Effect::bypassFlag, true);
    EXPECT_EQ(gainer.getGain(), 1.0f);
    // A gain set during bypass is dropped, not stored: clearing the flag below brings back 0.5,
    // not 0.25.
    gainer.setGain(0.25f);
    EXPECT_EQ(gainer.getGain(), 1.0f);
    gains(gainer, 512);
    EXPECT_EQ(gains(gainer, 8), std::vector<float>(8, 1.0f));

    gainer.setFlags(Effect::bypassFlag, false);
    EXPECT_EQ(gainer.getGain(), 0.5f);
    gains(gainer, 512);
    EXPECT_EQ(gains(gainer, 8), std::vector<float>(8, 0.5f));
}

TEST(Gainer, ResetReturnsToUnityAtOnceAndKeepsTheStoredGain)
{
    Gainer gainer;
    gainer.setGain(0.5f);
    // 300 samples stop inside the ramp of 512, so the reset has to cut a running ramp short.
    gains(gainer, 300);
    gainer.reset();
    EXPECT_EQ(gainer.getGain(), 1.0f);
    EXPECT_EQ(gains(gainer, 8), std::vector<float>(8, 1.0f));
    gainer.update(); // a settings change ramps back to the stored gain
    gains(gainer, 512);
    EXPECT_EQ(gains(gainer, 8), std::vector<float>(8, 0.5f));
}

TEST(Gainer, RampTimeFollowsTheHostRate)
{
    test::RatePlugin plugin(48000);
    Gainer gainer(&plugin);
    gainer.setRampTime(0.01f);
    gainer.setGain(0.0f);
    // 0.01 s at 48000 Hz is 480 samples, so sample 240 is halfway from 1 to 0.
    const std::vector<float> g = gains(gainer, 480);
    EXPECT_NEAR(g[240], 0.5f, 1e-5f); // the gain accumulates in float
    EXPECT_EQ(gainer.getGainSmoother().getLength(), 480);
    EXPECT_EQ(gains(gainer, 4), std::vector<float>(4, 0.0f));
}

TEST(Gainer, BareSamplesAndGainsSetBetweenBlocksGoAsChannelsAndSetGain)
{
    // A gainer told on its own side between blocks, processing bare samples, against a twin told
    // through setGain on channels: the same samples, the same ramp. A request of another thread
    // that still waits (a reset here) keeps its place before the gain.
    struct Step
    {
        enum Kind
        {
            gain,
            resetThenGain,
            bypassThenGain,
            clearBypass,
        } kind;
        float value;
        int32_t frames;
    };
    // The third step changes the target after 320 samples, while the first ramp still runs. The
    // NAN step passes only if neither gainer takes the value on, since NaN compares unequal to
    // itself.
    const Step steps[] = {{Step::gain, 0.5f, 256},          {Step::gain, 0.5f, 64},          {Step::gain, 0.8f, 100},
                          {Step::resetThenGain, 0.25f, 300}, {Step::gain, 0.25f, 512},        {Step::bypassThenGain, 0.9f, 128},
                          {Step::clearBypass, 0.0f, 512},   {Step::gain, 2.0f, 7},           {Step::gain, NAN, 64}};
    Gainer between, reference;
    int32_t index = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(index++);
        for (Gainer* gainer : {&between, &reference})
        {
            if (step.kind == Step::resetThenGain)
                gainer->reset();
            if (step.kind == Step::bypassThenGain)
                gainer->setFlags(Effect::bypassFlag, true);
            if (step.kind == Step::clearBypass)
                gainer->setFlags(Effect::bypassFlag, false);
        }
        if (step.kind != Step::clearBypass)
        {
            between.setGainBetweenBlocks(step.value);
            reference.setGain(step.value);
        }
        EXPECT_EQ(between.getGain(), reference.getGain());
        std::vector<float> samples(static_cast<size_t>(step.frames));
        // A falling signal instead of ones, so the comparison covers real products and not just
        // the gains.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 1.0f - 0.001f * float(i);
        Channel channel = holding(samples);
        between.processInPlace(samples.data(), step.frames);
        reference.processInPlace(channel);
        EXPECT_EQ(samples, valid(channel));
        // Equal samples could still hide smoothers in different states, which would show only in a
        // later block.
        EXPECT_EQ(between.getGainSmoother().getCurrent(), reference.getGainSmoother().getCurrent());
        EXPECT_EQ(between.getGainSmoother().getTarget(), reference.getGainSmoother().getTarget());
    }
}

TEST(Gainer, NeverWritesPastASmallerOutput)
{
    Gainer gainer;
    gainer.setGain(0.5f);
    for (int block = 0; block < 2; ++block) // the ramping and the constant path
    {
        // The buffer has exactly 32 samples for an input of 512, so a write past the output's size
        // leaves the allocation, where a memory checker can see it.
        std::vector<float> small(32);
        Channel output(32, small.data());
        EXPECT_EQ(gainer.process(holding(std::vector<float>(512, 1.0f)), output), 512);
        EXPECT_EQ(output.getLength(), 32);
    }
}

} // namespace
