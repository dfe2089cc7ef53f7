/*
 * Drives the limiter through its public effect interface and compares results sample by sample.
 * Pairs of instances get the same blocks in the same order, one by another route (in place, raw
 * buffers, a mono source), and must agree exactly. Because the limiter carries its delay and gain
 * state from block to block, a test builds fresh instances and keeps them for its whole run. The
 * later tests put the limiter into a stereo chain, then check heap use and the processor's
 * denormal modes around it.
 */
#include "limiter/effect/Q47.h"
#include "limiter/core/Q47Parameters.h"
#include "platform/Clock.h"
#include "plugin/audio/Gainer.h"
#include "plugin/audio/IOConfig.h"
#include "plugin/audio/SampleRateSource.h"
#include "plugin/audio/Saturator.h"
#include "plugin/audio/VUMeter.h"
#include "tests/support/AllocationHook.h"
#include "tests/support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{

using namespace zevo;
using test::Channel;

using test::RatePlugin;

// Noise well above the default program's threshold, the same on every run.
std::vector<float> noise(size_t frames, uint32_t seed, float amplitude = 0.5f)
{
    std::vector<float> samples(frames);
    for (float& sample : samples)
    {
        // The unsigned product wraps, which is well defined, so a seed gives one fixed sequence.
        // The top 24 bits fit a float exactly and map to -1 up to just below 1. Seed 1 becomes
        // 1015568748, shifted 3967065, divided 0.4729, less one -0.5271, and at amplitude 0.5 the
        // first sample is about -0.2635.
        seed = seed * 1664525u + 1013904223u;
        sample = amplitude * (float(seed >> 8) / float(1 << 23) - 1.0f);
    }
    return samples;
}

// A stereo pin whose channels point at the two buffers, all of them valid.
IOPinStereo pinOver(std::vector<float>& left, std::vector<float>& right)
{
    // The pin refers to the vectors' own storage, so they must outlive it and must not reallocate
    // while it is in use.
    const Channel l(static_cast<int32_t>(left.size()), left.data());
    const Channel r(static_cast<int32_t>(right.size()), right.data());
    return IOPinStereo(&l, &r);
}

// The bypass test looks for its delayed impulses inside one block, so this has to stay larger than
// the default latency plus one.
constexpr int32_t block = 256;

TEST(Q47, InPlaceAndOutOfPlaceGiveTheSameResult)
{
    // Different seeds and levels keep the two sides apart, so swapped channels would show.
    const std::vector<float> left = noise(block * 24, 1), right = noise(block * 24, 2, 0.3f);
    Q47 inPlace, outOfPlace;
    for (int32_t b = 0; b < 24; ++b)
    {
        std::vector<float> l(left.begin() + b * block, left.begin() + (b + 1) * block);
        std::vector<float> r(right.begin() + b * block, right.begin() + (b + 1) * block);
        // The copies are taken before the in-place call, which overwrites l and r with its result.
        std::vector<float> inL = l, inR = r, outL(block), outR(block);
        IOPinStereo pin = pinOver(l, r);
        const IOPinStereo input = pinOver(inL, inR);
        IOPinStereo output = pinOver(outL, outR);
        // Starting from length zero makes the check for 256 below prove that the call sets the
        // output's length itself.
        output.setLength(0);
        ASSERT_EQ(inPlace.processStereo(pin), 0);
        ASSERT_EQ(outOfPlace.processStereo(input, output), 0);
        ASSERT_EQ(output.getLength(), block);
        ASSERT_EQ(l, outL) << "block " << b;
        ASSERT_EQ(r, outR) << "block " << b;
        // The out-of-place call must leave its input as it was.
        EXPECT_EQ(inL, std::vector<float>(left.begin() + b * block, left.begin() + (b + 1) * block));
    }
    for (int32_t meter = 0; meter < 8; ++meter)
        EXPECT_EQ(inPlace.getMeter(meter), outOfPlace.getMeter(meter)) << meter;
    // A limiter that merely passed the signal through would satisfy the comparisons above, so a
    // reduction value below one is required as well.
    EXPECT_LT(inPlace.getMeter(4), 1.0f); // it did limit
}

TEST(Q47, PlainBuffersGiveWhatPinsGiveAndTheMetersReadLinear)
{
    const std::vector<float> left = noise(block * 8, 3), right = noise(block * 8, 4, 0.8f);
    Q47 pins, buffers;
    for (int32_t b = 0; b < 8; ++b)
    {
        std::vector<float> inL(left.begin() + b * block, left.begin() + (b + 1) * block);
        std::vector<float> inR(right.begin() + b * block, right.begin() + (b + 1) * block);
        std::vector<float> outL(block), outR(block), bufL(block), bufR(block);
        const IOPinStereo input = pinOver(inL, inR);
        IOPinStereo output = pinOver(outL, outR);
        ASSERT_EQ(pins.processStereo(input, output), 0);
        const float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {bufL.data(), bufR.data()};
        ASSERT_EQ(buffers.processBuffers(ins, outs, block), 0);
        ASSERT_EQ(outL, bufL) << b;
        ASSERT_EQ(outR, bufR) << b;
        // The peaks of what went in and came out, the reduction values as they are.
        const auto peak = [](const std::vector<float>& v) {
            // The same maximum of magnitudes the meters are expected to hold. The comparison runs
            // after each block, so a peak kept over from a louder earlier block would fail.
            float p = 0.0f;
            for (float x : v)
                p = std::max(p, std::fabs(x));
            return p;
        };
        EXPECT_EQ(buffers.getLinearMeter(0), peak(inL));
        EXPECT_EQ(buffers.getLinearMeter(1), peak(inR));
        EXPECT_EQ(buffers.getLinearMeter(6), peak(bufL));
        EXPECT_EQ(buffers.getLinearMeter(7), peak(bufR));
        EXPECT_EQ(buffers.getLinearMeter(4), buffers.getMeter(4));
        EXPECT_EQ(buffers.getLinearMeter(5), buffers.getMeter(5));
    }
    // Meter indices run from 0 to 7, and those just outside read as zero.
    EXPECT_EQ(buffers.getLinearMeter(8), 0.0f);
    EXPECT_EQ(buffers.getLinearMeter(-1), 0.0f);
}

TEST(Q47, ReportsTheCoresLatencyAtThePluginsRate)
{
    Q47 standalone;
    EXPECT_EQ(standalone.getStatus(), 0);
    EXPECT_EQ(standalone.getLatency(), 44); // 1.003 ms at 44100
    EXPECT_EQ(standalone.getLatency(), standalone.getCore().getLatency());

    // Declared from the plug-in down to the limiter, so that destruction runs the other way and no
    // parent goes before its child.
    RatePlugin plugin(48000);
    Radio module(&plugin);
    Q47 limiter(&module);
    // 1.003 ms at 48 samples per millisecond is 48.144, reported as 48. The full look-ahead below
    // gives 240 samples, which is 5 ms at this rate.
    EXPECT_EQ(limiter.getLatency(), 48);
    limiter.setParameter(Q47Parameter::lookAhead, 1.0f);
    EXPECT_EQ(limiter.getLatency(), 240);
    limiter.setSampleRate(96000); // the effect's own rate does not reach the core
    EXPECT_EQ(limiter.getLatency(), 240);
}

TEST(Q47, BypassedItDelaysByItsLatencyAndNothingMore)
{
    Q47 limiter;
    limiter.setParameter(Q47Parameter::bypass, 1.0f);
    std::vector<float> l(block, 0.0f), r(block, 0.0f);
    // The impulses sit one sample apart with opposite signs, so a swap of the sides or an unequal
    // delay cannot pass.
    l[0] = 0.8f;
    r[1] = -0.6f;
    IOPinStereo pin = pinOver(l, r);
    ASSERT_EQ(limiter.processStereo(pin), 0);
    const int32_t latency = limiter.getLatency();
    EXPECT_EQ(l[latency], 0.8f);
    EXPECT_EQ(r[latency + 1], -0.6f);
    // With 255 exact zeros, the delayed impulse is the one sample left: nothing stays at index 0
    // and no gain ripple surrounds it.
    EXPECT_EQ(std::count(l.begin(), l.end(), 0.0f), block - 1);
}

TEST(Q47, MonoToStereoAndStereoToStereoConfigurations)
{
    const std::vector<float> signal = noise(block * 8, 7);
    std::vector<float> monoIn(block), monoOutL(block), monoOutR(block);
    std::vector<float> stereoInL(block), stereoInR(block), stereoOutL(block), stereoOutR(block);

    IOConfig monoToStereo(1, 2), stereoToStereo(2, 2);
    ASSERT_EQ(monoToStereo.toString(), "mono/stereo");
    monoToStereo.getInputs().setChannel(0, Channel(block, monoIn.data()));
    monoToStereo.getOutputs().setChannel(0, Channel(block, monoOutL.data()));
    monoToStereo.getOutputs().setChannel(1, Channel(block, monoOutR.data()));
    stereoToStereo.getInputs().setChannel(0, Channel(block, stereoInL.data()));
    stereoToStereo.getInputs().setChannel(1, Channel(block, stereoInR.data()));
    stereoToStereo.getOutputs().setChannel(0, Channel(block, stereoOutL.data()));
    stereoToStereo.getOutputs().setChannel(1, Channel(block, stereoOutR.data()));
    // The mono input feeds both sides of the limiter.
    const Channel* mono = monoToStereo.getInputs().getChannel(0);
    // Both sides share one channel, so a single refill of monoIn below reaches left and right.
    const IOPinStereo monoAsStereo(mono, mono);

    Q47 fromMono, fromStereo;
    for (int32_t b = 0; b < 8; ++b)
    {
        std::copy_n(signal.begin() + b * block, block, monoIn.begin());
        // The vectors have equal sizes, so assignment reuses their storage and the channel
        // pointers set up above still hold.
        stereoInL = stereoInR = monoIn;
        ASSERT_EQ(fromMono.processStereo(monoAsStereo, *monoToStereo.getOutputs().getPin(0)), 0);
        ASSERT_EQ(fromStereo.processStereo(*stereoToStereo.getInputs().getPin(0),
                                           *stereoToStereo.getOutputs().getPin(0)),
                  0);
        ASSERT_EQ(monoOutL, monoOutR) << "block " << b;
        ASSERT_EQ(monoOutL, stereoOutL) << "block " << b;
        ASSERT_EQ(monoOutR, stereoOutR) << "block " << b;
    }
    // Silence would also pass the equalities in the loop, so the last block must contain sound.
    EXPECT_NE(monoOutL, std::vector<float>(block, 0.0f));
}

TEST(Q47, NeverWritesPastASmallerOutputAndRefusesPinsWithoutBothSides)
{
    Q47 limiter;
    std::vector<float> inL = noise(block, 3), inR = noise(block, 4);
    std::vector<float> outL(64), outR(64); // a write beyond shows under the sanitizer
    const IOPinStereo input = pinOver(inL, inR);
    IOPinStereo output = pinOver(outL, outR);
    EXPECT_EQ(limiter.processStereo(input, output), 0);
    // 256 frames went in and 64 fit, so the shorter output decides how many are processed.
    EXPECT_EQ(output.getLength(), 64);

    // A pin that reports no channels. The other overrides are stubs that complete the type.
    struct Bare : IOPin
    {
        Bare() : IOPin(4) {}
        std::unique_ptr<IOPin> clone() const override { return std::make_unique<Bare>(); }
        int32_t getChannelCount() const override { return 0; }
        void copyFrom(const IOPin&) override {}
        void mixFrom(const IOPin&) override {}
        bool appendAt(const IOPin&) override { return true; }
        int32_t getChannelIndexForSpeaker(int32_t) const override { return 0; }
    } bare;
    EXPECT_EQ(limiter.processStereo(bare), -2);
    // The same code comes back when the input is good and just the output lacks its sides.
    EXPECT_EQ(limiter.processStereo(input, bare), -2);
}

TEST(Q47, ResetAppliesTheCurrentProgramAgainWithItsChanges)
{
    Q47 limiter;
    limiter.setParameter(Q47Parameter::threshold, 0.75f);
    limiter.setParameter(Q47Parameter::lookAhead, 0.6f);
    // The value is read back instead of compared with 0.75, so the test concerns what reset keeps
    // and not how the parameter is stored.
    const float threshold = limiter.getParameterValue(Q47Parameter::threshold);
    const int32_t latency = limiter.getLatency();
    limiter.reset();
    EXPECT_EQ(limiter.getParameterValue(Q47Parameter::threshold), threshold);
    EXPECT_EQ(limiter.getLatency(), latency);
    // 44 is the default latency. Without this check the equality above would hold even if the
    // look-ahead change had never taken effect.
    EXPECT_NE(latency, 44);
}

TEST(Q47, ForwardersToTheCore)
{
    Q47 limiter;
    // The two calls use different units for the same time: 0.12575 s here is 125.75 ms from
    // toPlain, a factor of 1000.
    EXPECT_FLOAT_EQ(limiter.getParameterPlain(Q47Parameter::release), 0.12575f); // seconds
    EXPECT_FLOAT_EQ(limiter.toPlain(Q47Parameter::release, 0.5f), 125.75f);      // milliseconds
    // Plain values beyond the range are held at its ends: -60 gives 0, while 10 and, below, 3 both
    // give 1.
    EXPECT_EQ(limiter.toNormalized(Q47Parameter::threshold, -60.0f), 0.0f);
    EXPECT_EQ(limiter.toNormalized(Q47Parameter::threshold, 10.0f), 1.0f);
    EXPECT_FLOAT_EQ(limiter.setParameterPlain(Q47Parameter::threshold, 3.0f), 1.0f);
    // Bad indices are answered with a harmless value: zero for parameters and meters, program 0
    // for favorites. Choosing a program that does not exist returns -1 instead.
    EXPECT_EQ(limiter.getParameterValue(7), 0.0f);
    EXPECT_EQ(limiter.getParameterPlain(-1), 0.0f);
    EXPECT_EQ(limiter.getMeter(8), 0.0f);
    EXPECT_EQ(limiter.getIndicator(), 0.0f);
    EXPECT_EQ(limiter.getFavoriteProgram(3), 3);
    EXPECT_EQ(limiter.getFavoriteProgram(8), 0);
    EXPECT_EQ(limiter.setProgram(2), 0);
    EXPECT_EQ(limiter.getProgram(), 2);
    EXPECT_EQ(limiter.setProgram(128), -1);

    limiter.setFlags(Effect::bypassFlag, true); // bypass is the core's parameter, not the flag
    std::vector<float> l(block, 1.0f), r(block, 1.0f);
    IOPinStereo pin = pinOver(l, r);
    limiter.processStereo(pin);
    // The last sample is read because the block begins with the silence of the delay line, which
    // would be below 0.5 without any limiting.
    EXPECT_LT(l[block - 1], 0.5f);
}

// The product's stereo chain: saturators, the limiter, output peak meters and compare gainers.
class Chain
{
public:
    // Members are initialised in the order of their declaration, so the vectors have their storage
    // before the pins take pointers to it. The buffers must keep their size from then on.
    Chain()
        : inL(block), inR(block), workL(block), workR(block), outL(block), outR(block),
          input(pinOver(inL, inR)), work(pinOver(workL, workR)), output(pinOver(outL, outR))
    {
        for (int c = 0; c < 2; ++c)
        {
            saturators[c].setAmount(0.6f);
            gainers[c].setGain(0.7f);
        }
    }

    // One block of a signal with a denormal every fifth left sample.
    void render(int32_t b)
    {
        for (int32_t i = 0; i < block; ++i)
        {
            // Time counts on across blocks (block 1 starts at 256), so the sines have no jump at a
            // block's edge.
            const float t = float(b * block + i);
            // 1e-39 is below the smallest normal float, about 1.18e-38, so the scaled samples are
            // denormal, or zero where the sine is.
            inL[i] = 0.9f * std::sin(0.031f * t) * (i % 5 == 0 ? 1e-39f : 1.0f);
            inR[i] = 0.7f * std::sin(0.017f * t);
        }
        input.setLength(block);
        // Comes before the saturators, which read this pin and would otherwise compute with the
        // denormals.
        input.killDenormals();
        for (int c = 0; c < 2; ++c)
            saturators[c].process(*input.getChannel(c), *work.getChannel(c));
        // Works in place, so the meters and gainers that follow see the limited signal.
        limiter.processStereo(work);
        for (int c = 0; c < 2; ++c)
        {
            meters[c].processInPlace(*work.getChannel(c));
            // The gain cycles through 0.70, 0.71 and 0.72, so every block brings the gainers a new
            // target.
            gainers[c].setGain(0.7f + 0.01f * float(b % 3)); // compare follows the level each block
            gainers[c].process(*work.getChannel(c), *output.getChannel(c));
        }
    }

    std::vector<float> inL, inR, workL, workR, outL, outR;
    IOPinStereo input, work, output; // built once, as channels are: building one allocates
    Saturator saturators[2];
    Q47 limiter;
    VUMeterPeak meters[2];
    Gainer gainers[2];
};

TEST(Q47, TheStereoChainAllocatesNothingAfterTheFirstBlock)
{
    Chain chain;
    // The first block may allocate, so it runs before counting starts.
    chain.render(0);
    int64_t allocations = 0, frees = 0;
    for (int32_t b = 1; b < 50; ++b)
    {
        chain.limiter.setParameter(Q47Parameter::threshold, float(b % 7) / 7.0f);
        chain.saturators[0].setFlags(Effect::bypassFlag, b % 10 < 4);
        // Built after the parameter and flag changes, so they are not counted themselves, but the
        // render that has to take them up is.
        test::AllocationCounter counter;
        chain.render(b);
        allocations += counter.getAllocations();
        frees += counter.getFrees();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(frees, 0);
}

#if defined(__SSE__)
TEST(Q47, ProcessingFlushesDenormalsAndGivesTheCallersModesBack)
{
    // Under the modes a denormal input reads as silence, whatever the caller's thread does.
    constexpr unsigned flushModes = 0x8040; // flush to zero, denormals are zero
    const unsigned saved = _mm_getcsr();
    for (const unsigned caller : {0u, flushModes})
    {
        SCOPED_TRACE(caller);
        // Clears both mode bits and then sets the caller's, leaving the rounding mode and
        // exception masks as they were.
        _mm_setcsr((saved & ~flushModes) | caller);
        auto run = [](float level)
        {
            // A new limiter for each run, so the denormal run leaves no state behind for the
            // silent one.
            Q47 limiter;
            std::vector<float> results;
            for (int32_t b = 0; b < 8; ++b)
            {
                std::vector<float> l(block), r(block);
                for (int32_t i = 0; i < block; ++i)
                {
                    // The factor runs from 1 to 5. Even 5e-39 is still below the smallest normal
                    // float, so the whole input stays denormal.
                    l[i] = (i % 3 == 0 ? level : -level) * float(1 + i % 5);
                    r[i] = -l[i];
                }
                IOPinStereo pin = pinOver(l, r);
                limiter.processStereo(pin);
                results.insert(results.end(), l.begin(), l.end());
                results.insert(results.end(), r.begin(), r.end());
            }
            for (int32_t meter = 0; meter < 8; ++meter)
                results.push_back(limiter.getMeter(meter));
            return results;
        };
        const std::vector<float> denormal = run(1e-39f);
        // Compares the two mode bits alone, since ordinary arithmetic may raise the sticky
        // exception flags kept in the same register.
        EXPECT_EQ(_mm_getcsr() & flushModes, caller);
        // Exact equality, meters included: denormal input must act like true zeros.
        EXPECT_EQ(denormal, run(0.0f));
    }
    _mm_setcsr(saved);
}
#endif

#if defined(__SSE__)
TEST(Q47, TheStereoChainDoesNotDependOnTheThreadsFlushModes)
{
    constexpr unsigned flushModes = 0x8040; // flush to zero, denormals are zero
    const unsigned saved = _mm_getcsr();
    std::vector<float> results[2];
    for (int flushing = 0; flushing < 2; ++flushing)
    {
        // Both passes start at the same time and advance by the same steps, so readings that
        // depend on the clock cannot differ between them.
        platform::ManualClock clock(5.0);
        platform::setTimeSource(&clock);
        _mm_setcsr(flushing ? (saved | flushModes) : (saved & ~flushModes));
        // Built after the modes and the clock are set, so that construction runs under them too.
        Chain chain;
        for (int32_t b = 0; b < 40; ++b)
        {
            clock.advance(0.005);
            chain.render(b);
            results[flushing].insert(results[flushing].end(), chain.outL.begin(), chain.outL.end());
            results[flushing].insert(results[flushing].end(), chain.outR.begin(), chain.outR.end());
        }
        for (int meter = 0; meter < 8; ++meter)
            results[flushing].push_back(chain.limiter.getMeter(meter));
        results[flushing].push_back(chain.meters[0].getLevel());
    }
    _mm_setcsr(saved);
    // The last source was a clock local to the loop, so the pointer to it must not stay
    // registered.
    platform::setTimeSource(nullptr);
    EXPECT_EQ(results[0], results[1]);
}
#endif

} // namespace
