/*
 * Checks the limiter's signal path from the sizes derived from the sample rate up to the rendered
 * output. Apart from the two tests of the gain and decibel functions alone, each test builds a
 * Q47Core, sets parameters on it and looks at the kernel, the meters or the audio that comes out.
 * Some compare bits with a reference or with a second run that differs in one respect, such as
 * block size; others hold the output under a ceiling while settings change between blocks. Output
 * frame i carries input frame i minus the latency, so the checks on single frames allow for that
 * delay. The test signals are deterministic, which makes runs comparable.
 */
#include "limiter/core/FastDecibels.h"
#include "limiter/core/Q47Core.h"
#include "limiter/core/Q47GainStages.h"
#include "limiter/core/Q47Parameters.h"
#include "limiter/core/Q47Status.h"

#include "LimiterSupport.h"
#include "ReferenceLimiter.h"
#include "tests/support/AllocationHook.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace zevo
{
namespace
{

namespace P = Q47Parameter;
using limitertest::bits;
using limitertest::kernelState;
using limitertest::noise;
using limitertest::referenceGain;
using limitertest::render;
using limitertest::Stereo;

// About 0.999885, the level that loud input settles to with Peak at 0 dB. The tests of the ceiling
// start from this value and add their allowance to it.
const float peakGain = static_cast<float>(std::pow(10.0, -0.001 / 20.0));

float gain(float m, float k)
{
    // Spreads one pair of values over all lanes and reads the first. The third argument has to be
    // the reciprocal of the knee, which the caller works out.
    return q47GainComputer(q47Lanes(m), q47Lanes(k), q47Lanes(1.0f / k))[0];
}

// The delay is the look-ahead in whole frames, the window is one frame longer, and the line length
// fits 10 ms plus two frames. At 44100 Hz and full look-ahead, 5 ms is 220.5 frames: delay 220,
// window 221. The coefficient fits 4π over the unrounded count, 12.566 / 220.5 = 0.05699, so it
// must not be worked out from the delay. At look-ahead 0 the rows expect 6 frames and 0.8 at each
// rate.
TEST(Q47Signal, SizesAndLookAheadFollowTheSampleRate)
{
    struct Row
    {
        float rate;
        float lookAhead; // normalised
        int32_t lineLength;
        int32_t window;
        int32_t delay;
        float coefficient;
        float tolerance;
    };
    const Row rows[] = {
        {44100.0f, 0.0f, 443, 7, 6, 0.8f, 0.0f},
        {44100.0f, 0.199f, 443, 45, 44, 0.2841f, 5e-5f},
        {44100.0f, 1.0f, 443, 221, 220, 0.05699f, 5e-6f},
        {48000.0f, 0.0f, 482, 7, 6, 0.8f, 0.0f},
        {48000.0f, 0.199f, 482, 49, 48, 0.26101f, 5e-6f},
        {48000.0f, 1.0f, 482, 241, 240, 0.05236f, 5e-6f},
        {96000.0f, 0.199f, 962, 97, 96, 0.13051f, 5e-6f},
        {96000.0f, 1.0f, 962, 481, 480, 0.02618f, 5e-6f},
        {192000.0f, 0.0f, 1922, 7, 6, 0.8f, 0.0f},
        {192000.0f, 0.199f, 1922, 193, 192, 0.06525f, 5e-6f},
        {192000.0f, 1.0f, 1922, 961, 960, 0.01309f, 5e-6f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.rate << " Hz, look-ahead " << row.lookAhead);
        Q47Core core(row.rate);
        ASSERT_EQ(core.setParameter(P::lookAhead, row.lookAhead), Q47Status::success);
        const Q47Kernel& kernel = core.getState()->getKernel();
        for (int32_t c = 0; c < 2; ++c)
        {
            EXPECT_EQ(kernel.getDelayLine(c).getLength(), row.lineLength);
            EXPECT_EQ(kernel.getWindow(c).getLength(), row.window);
            EXPECT_EQ(kernel.getDelayLine(c).getDelay(), row.delay);
            EXPECT_NEAR(kernel.getFilterCoefficient(c), row.coefficient, row.tolerance);
        }
        // The latency told to the host has to equal the delay in use, or the host would line the
        // track up wrongly.
        EXPECT_EQ(core.getLatency(), row.delay);
    }

    // Below six samples the look-ahead is six samples.
    Q47Core core(44100.0f);
    // 0.01 ms at 44100 Hz is less than half a frame, so the lower limit decides here.
    core.setParameterPlain(P::lookAhead, 0.01f);
    EXPECT_EQ(core.getLatency(), 6);
}

// The result is a divisor: a peak m leaves at m / g. With k = 0.5, m = 0.5 gives 0.5 / 0.78125 =
// 0.64, a lift of 1.28; m = 1 gives 1 / (1 + k/4) = 0.8889; from 1 + k upwards g equals m, so the
// peak comes out at exactly 1.
TEST(Q47Signal, GainComputerLiftsBelowTheThresholdAndLimitsAboveTheKnee)
{
    struct Row
    {
        float m;
        float k;
        float g;
    };
    for (const Row& row :
         {Row{0.0f, 0.5f, 1.0f}, Row{0.5f, 0.5f, 0.78125f}, Row{1.0f, 0.5f, 1.125f}, Row{1.4f, 0.5f, 1.445f},
          Row{1.6f, 0.5f, 1.6f}, Row{3.0f, 0.5f, 3.0f}, Row{1.0f, 0.000001f, 1.0f}, Row{2.0f, 1.0f, 2.0f}})
    {
        EXPECT_NEAR(gain(row.m, row.k), row.g, 2e-6f) << "m " << row.m << " k " << row.k;
    }

    // All lanes at once give, bit for bit, what the branches give.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> peak(0.0f, 4.0f);
    std::uniform_real_distribution<float> knee(0.000001f, 1.0f);
    for (int i = 0; i < 20000; ++i)
    {
        // The first two lanes are random. The third steps through 1, 0.75, 0.5, 0.25 and 0, which
        // hits the threshold itself and silence exactly, values that random draws would hardly
        // meet. Mixing them in one call shows that a lane's choice of formula does not affect its
        // neighbours.
        const Q47Lanes m = {peak(random), peak(random), 1.0f - 0.25f * (i % 5), 0.0f};
        const Q47Lanes k = {knee(random), knee(random), knee(random), 1.0f};
        const Q47Lanes inverse = 1.0f / k;
        const Q47Lanes g = q47GainComputer(m, k, inverse);
        for (int lane = 0; lane < 4; ++lane)
        {
            ASSERT_EQ(std::bit_cast<uint32_t>(g[lane]),
                      std::bit_cast<uint32_t>(referenceGain(m[lane], k[lane], inverse[lane])))
                << "m " << m[lane] << " k " << k[lane];
        }
    }
}

// The input is constant, so once the smoothing has settled the output must be the input times the
// peak gain over the gain computer's divisor. For 0.5 with knee 0.5 that is 0.5 * 0.999885 /
// 0.78125 = 0.63993. Threshold and Peak at 0 dB keep other gains out of the sum.
TEST(Q47Signal, ConstantInputSettlesToTheKneesLevel)
{
    struct Row
    {
        float input;
        float knee; // plain
        float output;
        float tolerance;
    };
    const Row rows[] = {
        {1.0f, 0.0f, 0.99988f, 5e-6f},                   // smallest knee
        {1.0f, 0.5f, 0.8888f, 5e-5f},                    // 1 / (1 + k/4)
        {0.5f, 0.5f, 0.5f * peakGain / 0.78125f, 1e-5f}, // lifted by 1.28
        {4.0f, 0.5f, peakGain, 1e-5f},                   // above the knee: the peak comes to the ceiling
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "input " << row.input << " knee " << row.knee);
        Q47Core core(44100.0f);
        core.setParameterPlain(P::threshold, 0.0f);
        core.setParameterPlain(P::peak, 0.0f);
        core.setParameterPlain(P::knee, row.knee);
        const Stereo out = render(core, Stereo(20000, row.input));
        // Only the last of the 20000 frames is checked, because the frames before it include the
        // latency and the approach to the settled level.
        EXPECT_NEAR(out.left.back(), row.output, row.tolerance);
        EXPECT_NEAR(out.right.back(), row.output, row.tolerance);
    }
}

TEST(Q47Signal, FirstOutputsAreSilentForTheLatency)
{
    Q47Core core(44100.0f);
    ASSERT_EQ(core.getLatency(), 44);
    const Stereo out = render(core, Stereo(100, 1.0f));
    for (int i = 0; i < 44; ++i)
    {
        ASSERT_EQ(out.left[i], 0.0f) << i;
        ASSERT_EQ(out.right[i], 0.0f) << i;
    }
    // Frame 44 carries input frame 0, so a non-zero value here shows that the delay is not longer
    // than the latency reported.
    EXPECT_NE(out.left[44], 0.0f);
}

// Bypassed, the output has to be the input sample for sample, with no gain applied and the same
// latency as when limiting, so that switching does not shift the audio in time.
TEST(Q47Signal, BypassDelaysTheInputByTheLatency)
{
    struct Row
    {
        float rate;
        float lookAhead;
    };
    for (const Row& row : {Row{44100.0f, 0.199f}, Row{96000.0f, 1.0f}, Row{48000.0f, 0.0f}})
    {
        SCOPED_TRACE(row.rate);
        Q47Core core(row.rate);
        core.setParameter(P::lookAhead, row.lookAhead);
        core.setParameter(P::bypass, 1.0f);
        const size_t latency = static_cast<size_t>(core.getLatency());
        const Stereo in = noise(3000, 1.5f, 7);
        const Stereo out = render(core, in, 64);
        for (size_t i = 0; i < in.frames(); ++i)
        {
            ASSERT_EQ(out.left[i], i < latency ? 0.0f : in.left[i - latency]) << i;
            ASSERT_EQ(out.right[i], i < latency ? 0.0f : in.right[i - latency]) << i;
        }
        float reduction = 0.0f;
        core.getMeter(4, &reduction);
        // A reduction is a factor, so 1 means that nothing is taken away.
        EXPECT_EQ(reduction, 1.0f);
    }
}

TEST(Q47Signal, LinkedChannelsShareOneReduction)
{
    // A peak on one side only; linked, the other side is reduced with it.
    struct Row
    {
        int loud; // 0 left, 1 right
    };
    for (const Row& row : {Row{0}, Row{1}})
    {
        SCOPED_TRACE(row.loud);
        Stereo in(4000, 0.05f);
        std::vector<float>& loud = row.loud == 0 ? in.left : in.right;
        for (size_t i = 1000; i < 1100; ++i)
        {
            loud[i] = 0.9f;
        }
        Q47Core linked(44100.0f);
        Q47Core unlinked(44100.0f);
        linked.setParameter(P::link, 1.0f);
        Stereo linkedOut(in.frames()), unlinkedOut(in.frames());
        for (size_t first = 0; first < in.frames(); first += 50)
        {
            limitertest::render(linked, in, linkedOut, first, 50, 50);
            limitertest::render(unlinked, in, unlinkedOut, first, 50, 50);
            // The two start out different, so the comparison cannot pass on meters that were left
            // unwritten.
            float left = 0.0f, right = -1.0f;
            linked.getMeter(4, &left);
            linked.getMeter(5, &right);
            ASSERT_EQ(left, right) << first;
        }
        const std::vector<float>& quietLinked = row.loud == 0 ? linkedOut.right : linkedOut.left;
        const std::vector<float>& quietUnlinked = row.loud == 0 ? unlinkedOut.right : unlinkedOut.left;
        // With a latency of 44 frames, output frame 1100 carries input frame 1056, which lies
        // inside the burst of the other channel. Both cores delay alike, so the two quiet sides
        // can be compared at the same frame.
        EXPECT_LT(std::fabs(quietLinked[1100]), 0.5f * std::fabs(quietUnlinked[1100]));
    }
}

// Read through the core, a level meter is 1 + dB / 60: the right peak of 0.5 is -6.0206 dB and
// reads about 0.8997, the left peak of 1 reads 1. Meters 4 and 5, the reductions, come back as
// stored. The state itself holds plain linear peaks, which is why a cleared meter is 0 there but
// not here.
TEST(Q47Signal, MetersHoldTheLastBlocksPeaksAndReductions)
{
    Q47Core core(44100.0f);
    Stereo in(256, 0.0f);
    in.left[10] = 1.0f;
    in.right[20] = -0.5f;
    render(core, in, 256);
    struct Row
    {
        int32_t index;
        float value;
        float tolerance;
    };
    float reduction = 0.0f;
    core.getMeter(4, &reduction);
    EXPECT_EQ(reduction, core.getState()->getKernel().getReduction(0)); // as stored, after the last frame
    EXPECT_LT(reduction, 1.0f);
    for (const Row& row : {Row{0, 1.0f, 1e-5f}, Row{2, 1.0f, 1e-5f}, Row{1, 1.0f - 6.0206f / 60.0f, 1e-4f},
                           Row{3, 1.0f - 6.0206f / 60.0f, 1e-4f}})
    {
        // Starts far from the values expected, so a call that wrote nothing would show.
        float value = -100.0f;
        EXPECT_EQ(core.getMeter(row.index, &value), Q47Status::success);
        EXPECT_NEAR(value, row.value, row.tolerance) << row.index;
    }

    // An empty block clears all eight; silence reads about −11.74.
    const float* inputs[2] = {in.left.data(), in.right.data()};
    float* outputs[2] = {in.left.data(), in.right.data()};
    // The buffers serve as input and output at once, which changes nothing with a count of 0.
    ASSERT_EQ(core.processReplacing(inputs, outputs, 0), Q47Status::success);
    for (int32_t i = 0; i < Q47State::meterCount; ++i)
    {
        EXPECT_EQ(core.getState()->getMeter(i), 0.0f) << i;
        float value = 0.0f;
        core.getMeter(i, &value);
        // The stored 0 converts to -764.616 dB, and 1 - 764.616 / 60 = -11.7436. The two
        // reductions skip the conversion and read 0.
        EXPECT_NEAR(value, i == 4 || i == 5 ? 0.0f : -11.7436f, 1e-3f) << i;
    }

    // Fills the meters again, so that the command after it has something to clear.
    render(core, in, 256);
    EXPECT_EQ(core.command(-4), Q47Status::success);
    EXPECT_EQ(core.getState()->getMeter(6), 0.0f);

    float value;
    // Valid meter indices run from 0 to 7, and a null result pointer is refused with a status
    // instead of being written through. The single indicator reads 0.
    EXPECT_EQ(core.getMeter(8, &value), Q47Status::indexOutOfBounds);
    EXPECT_EQ(core.getMeter(0, nullptr), Q47Status::deadParameter);
    EXPECT_EQ(core.getIndicator(0, &value), Q47Status::success);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(core.getIndicator(1, &value), Q47Status::indexOutOfBounds);
}

// With no frames to read, neither null tables nor null channels inside them may be an error, both
// when replacing and when adding. A negative count is treated like 0.
TEST(Q47Signal, ABlockOfNoFramesNeedsNoBuffersAndClearsTheMeters)
{
    struct Row
    {
        bool tables;   // the tables themselves, or null
        bool replace;
        int32_t frames;
    };
    for (const Row& row : {Row{true, true, 0}, Row{false, true, 0}, Row{true, false, 0}, Row{false, false, 0},
                           Row{false, true, -5}})
    {
        SCOPED_TRACE(testing::Message() << "tables " << row.tables << ", replace " << row.replace << ", frames "
                                        << row.frames);
        Q47Core core(44100.0f);
        render(core, Stereo(256, 0.9f), 256);
        // Makes sure a meter holds something first; otherwise the zeros below would prove nothing.
        ASSERT_NE(core.getState()->getMeter(4), 0.0f);
        const float* inputs[2] = {nullptr, nullptr};
        float* outputs[2] = {nullptr, nullptr};
        const float* const* in = row.tables ? inputs : nullptr;
        float* const* out = row.tables ? outputs : nullptr;
        EXPECT_EQ(row.replace ? core.processReplacing(in, out, row.frames) : core.process(in, out, row.frames),
                  Q47Status::success);
        for (int32_t i = 0; i < Q47State::meterCount; ++i)
        {
            EXPECT_EQ(core.getState()->getMeter(i), 0.0f) << i;
        }
    }
}

TEST(Q47Signal, FastDecibels)
{
    struct Row
    {
        float x;
        float db;
        float tolerance;
    };
    for (const Row& row :
         {Row{1.0f, 0.0f, 1e-6f}, Row{2.0f, 6.0206f, 1e-4f}, Row{0.5f, -6.0206f, 1e-4f},
          Row{0.75f, -2.5086f, 1e-4f}, Row{0.001f, -60.0145f, 1e-4f}, Row{0.0f, -764.616f, 1e-3f}})
    {
        EXPECT_NEAR(fastDecibels(row.x), row.db, row.tolerance) << row.x;
    }
}

TEST(Q47Signal, SuspendedCoreTouchesNothing)
{
    Q47Core core(44100.0f);
    render(core, Stereo(64, 0.5f), 64);
    ASSERT_EQ(core.suspend(), Q47Status::success);
    // The output is filled with 7, a value the limiter would not leave there, so any write while
    // suspended shows.
    Stereo in(64, 0.5f), out(64, 7.0f);
    EXPECT_EQ(limitertest::render(core, in, out, 0, 64, 64), Q47Status::suspended);
    EXPECT_EQ(out.left, std::vector<float>(64, 7.0f));
    float value = -100.0f;
    // The status says suspended, but the value is that of the block rendered before: a peak of
    // 0.5, or 1 - 6.0206 / 60. A caller must therefore not take a changed value as a sign of
    // success.
    EXPECT_EQ(core.getMeter(0, &value), Q47Status::suspended);
    EXPECT_NEAR(value, 1.0f - 6.0206f / 60.0f, 1e-4f); // still written
    EXPECT_EQ(core.getIndicator(0, &value), Q47Status::suspended);

    ASSERT_EQ(core.resume(), Q47Status::success);
    EXPECT_EQ(limitertest::render(core, in, out, 0, 64, 64), Q47Status::success);
    // With frames to process, a single missing channel is enough for the block to be refused, as
    // is a missing table.
    const float* inputs[2] = {in.left.data(), nullptr};
    float* outputs[2] = {out.left.data(), out.right.data()};
    EXPECT_EQ(core.processReplacing(inputs, outputs, 64), Q47Status::deadParameter);
    EXPECT_EQ(core.processReplacing(nullptr, outputs, 64), Q47Status::deadParameter);
    // A refused block must not leave the core marked as processing.
    EXPECT_FALSE(core.isProcessing());
}

// A signal with everything the limiter reacts to: bursts, silence, single spikes, a decaying tail.
Stereo testSignal(size_t frames)
{
    Stereo s = noise(frames, 0.3f, 11);
    for (size_t i = 0; i < frames; ++i)
    {
        // A cycle takes 5000 frames: 1500 loud, 1000 silent, 1500 decaying and 1000 quiet. The
        // decay ends near exp(-5), about 0.0067, before the level jumps to 0.2.
        const size_t phase = i % 5000;
        const float envelope = phase < 1500   ? 3.0f
                               : phase < 2500 ? 0.0f
                               : phase < 4000 ? std::exp(-(phase - 2500.0f) / 300.0f)
                                              : 0.2f;
        s.left[i] *= envelope;
        // Half the level on the right makes the channels ask for different reductions, so mixing
        // them up shows in the output.
        s.right[i] *= envelope * 0.5f;
        // The spike is written after the envelope, so it also falls into silent stretches. It is
        // on the left only, and frame 0 is one too.
        if (i % 1777 == 0)
        {
            s.left[i] = 4.0f;
        }
    }
    return s;
}

TEST(Q47Signal, MatchesAFrameByFrameReferenceBitForBit)
{
    // Blocks of random size, with random parameter changes between them.
    struct Row
    {
        float rate;
        uint32_t seed;
        // Bypass and Link change now and then, the others often.
        float switching = 0.2f; // how often a change picked for Bypass or Link is made
        // With the default values, a block that picks Bypass or Link changes it with a chance of
        // 0.2, and that change turns it on with a chance of 0.3. The last row always makes the
        // change and turns it on half of the time.
        float on = 0.3f;        // how often such a change turns it on
    };
    for (const Row& row : {Row{44100.0f, 1}, Row{48000.0f, 2}, Row{96000.0f, 3}, Row{192000.0f, 4},
                           Row{48000.0f, 5, 1.0f, 0.5f}})
    {
        SCOPED_TRACE(row.rate);
        Q47Core core(row.rate);
        const Q47Kernel& kernel = core.getState()->getKernel();
        // The reference gets the kernel's own sizes, so its buffers wrap at the same frames and no
        // bits differ for that reason.
        limitertest::ReferenceLimiter reference(kernel.getWindow(0).getCapacity(),
                                                kernel.getDelayLine(0).getLength());
        std::mt19937 random(row.seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::uniform_int_distribution<int32_t> blockSize(0, 700);
        Stereo in = testSignal(60000);
        // One sample that is not a number and one infinity run through the whole comparison, so
        // the reference and the core have to treat them alike and recover alike.
        in.left[12345] = std::numeric_limits<float>::quiet_NaN();
        in.right[23456] = std::numeric_limits<float>::infinity();
        Stereo out(in.frames());

        // A block may have no frames. The position then stays put, and the next turn draws a new
        // size and perhaps another change.
        for (size_t first = 0; first < in.frames();)
        {
            const int32_t index = std::uniform_int_distribution<int32_t>(0, 6)(random);
            const float value = unit(random);
            if (index > 1 || value < row.switching)
            {
                // Indices 0 and 1 are switches and get exactly 0 or 1; the others take the random
                // value as it is, in the normalised range.
                core.setParameter(index, index <= 1 ? (unit(random) < 1.0f - row.on ? 0.0f : 1.0f) : value);
            }
            const size_t n = std::min(static_cast<size_t>(blockSize(random)), in.frames() - first);
            // The reference has to be given the settings after the change and before the block
            // runs, since from there on both work through the same frames from the same starting
            // point.
            reference.take(kernel, core.getState()->isLimiting(), core.getState()->isLinked());
            // The core's meters cover one block, so the reference's peaks start from 0 for each
            // block too.
            reference.inputPeak[0] = reference.inputPeak[1] = reference.outputPeak[0] =
                reference.outputPeak[1] = 0.0f;
            // A block of no frames runs too: it takes the changes over and clears the meters.
            const float* inputs[2] = {in.left.data() + first, in.right.data() + first};
            float* outputs[2] = {out.left.data() + first, out.right.data() + first};
            ASSERT_EQ(core.processReplacing(inputs, outputs, static_cast<int32_t>(n)), Q47Status::success);
            for (size_t i = first; i < first + n; ++i)
            {
                float yL, yR;
                reference.frame(in.left[i], in.right[i], yL, yR);
                ASSERT_EQ(std::bit_cast<uint32_t>(out.left[i]), std::bit_cast<uint32_t>(yL)) << "frame " << i;
                ASSERT_EQ(std::bit_cast<uint32_t>(out.right[i]), std::bit_cast<uint32_t>(yR))
                    << "frame " << i;
            }
            const Q47State& state = *core.getState();
            EXPECT_EQ(state.getMeter(0), reference.inputPeak[0]);
            EXPECT_EQ(state.getMeter(3), reference.inputPeak[1]);
            EXPECT_EQ(state.getMeter(6), reference.outputPeak[0]);
            EXPECT_EQ(state.getMeter(7), reference.outputPeak[1]);
            // After an empty block the core's meters are cleared, while the reference still has
            // its running reductions, so these can only be compared when frames were processed.
            if (n > 0)
            {
                EXPECT_EQ(state.getMeter(4), reference.reduction(0));
                EXPECT_EQ(state.getMeter(5), reference.reduction(1));
            }
            first += n;
        }
    }
}

TEST(Q47Signal, OutputDoesNotDependOnTheBlockSize)
{
    // Parameters change between segments whose length every block size divides.
    constexpr size_t segment = 7 * 512;
    struct Change
    {
        int32_t index;
        float value;
    };
    const std::vector<std::vector<Change>> changes = {
        {},
        {{P::link, 1.0f}},
        {{P::lookAhead, 1.0f}, {P::release, 0.05f}},
        {{P::lookAhead, 0.0f}, {P::knee, 0.1f}}, // shorter window with a past peak in it
        {{P::link, 0.0f}, {P::threshold, 0.9f}},
        {{P::bypass, 1.0f}},
        {{P::bypass, 0.0f}, {P::lookAhead, 0.6f}},
    };
    const Stereo in = testSignal(segment * changes.size() + 1000);

    auto run = [&](size_t blockSize)
    {
        Q47Core core(48000.0f);
        Stereo out(in.frames());
        for (size_t s = 0; s < changes.size(); ++s)
        {
            for (const Change& c : changes[s])
            {
                core.setParameter(c.index, c.value);
            }
            // A block size of 0 stands for the whole segment of 3584 frames, the run the others
            // are measured against. The sizes 1, 7, 64 and 512 all divide 3584, so each run
            // reaches every parameter change at the same frame.
            limitertest::render(core, in, out, s * segment, segment, blockSize == 0 ? segment : blockSize);
        }
        // Taken before the tail is rendered, so the states compared are those right after the last
        // segment. The tail then runs in the same blocks for every run; any difference in it stems
        // from what came earlier.
        const std::vector<uint32_t> state = kernelState(core);
        // Whatever else the state holds (buffers, delay lines) shows in what follows.
        const size_t tail = changes.size() * segment;
        limitertest::render(core, in, out, tail, in.frames() - tail, 1000);
        return std::make_pair(out, state);
    };

    const auto [whole, wholeState] = run(0);
    for (const size_t blockSize : {1u, 7u, 64u, 512u})
    {
        SCOPED_TRACE(blockSize);
        const auto [out, state] = run(blockSize);
        EXPECT_EQ(bits(out.left), bits(whole.left));
        EXPECT_EQ(bits(out.right), bits(whole.right));
        EXPECT_EQ(state, wholeState);
    }
}

TEST(Q47Signal, ProcessingAllocatesNothing)
{
    const Stereo in = testSignal(3000);
    Stereo out(in.frames());
    Q47Core core(96000.0f);
    struct Row
    {
        float bypass;
        float link;
        bool replace;
    };
    for (const Row& row :
         {Row{0.0f, 0.0f, true}, Row{0.0f, 1.0f, true}, Row{1.0f, 0.0f, true}, Row{0.0f, 0.0f, false}})
    {
        core.setParameter(P::bypass, row.bypass);
        core.setParameter(P::link, row.link);
        // Counting starts after the buffers, the core and the row's settings are in place. The
        // look-ahead changes further down, to 1, 1/64 and 1/700, fall within the count on purpose:
        // they must not allocate either.
        const test::AllocationCounter counter;
        for (const size_t blockSize : {1u, 64u, 700u})
        {
            limitertest::render(core, in, out, 0, in.frames(), blockSize, row.replace);
            core.setParameter(P::lookAhead, 1.0f / static_cast<float>(blockSize));
        }
        EXPECT_EQ(counter.getAllocations(), 0) << row.bypass << " " << row.link << " " << row.replace;
    }
}

// In place, each input sample has to be read before its output overwrites it. The result must
// equal that of separate buffers bit for bit.
TEST(Q47Signal, ProcessesInPlaceAndAddsWhenAsked)
{
    const Stereo in = testSignal(3000);
    Q47Core reference(44100.0f);
    const Stereo expected = render(reference, in, 100);

    Q47Core inPlace(44100.0f);
    Stereo buffer = in;
    for (size_t first = 0; first < in.frames(); first += 100)
    {
        float* channels[2] = {buffer.left.data() + first, buffer.right.data() + first};
        ASSERT_EQ(inPlace.processReplacing(channels, channels, 100), Q47Status::success);
    }
    EXPECT_EQ(bits(buffer.left), bits(expected.left));
    EXPECT_EQ(bits(buffer.right), bits(expected.right));

    Q47Core adding(44100.0f);
    // The buffer starts at 0.25 rather than 0, so a call that replaced its contents instead of
    // adding to them would fail.
    Stereo sum(in.frames(), 0.25f);
    limitertest::render(adding, in, sum, 0, in.frames(), 100, false);
    for (size_t i = 0; i < in.frames(); ++i)
    {
        ASSERT_EQ(sum.left[i], 0.25f + expected.left[i]) << i;
        ASSERT_EQ(sum.right[i], 0.25f + expected.right[i]) << i;
    }
}

// Each row renders the signal twice, with the odd sample and with 0 in its place, and the outputs
// must agree in every bit. One such value inside a filter or envelope would otherwise spread to
// all later frames.
TEST(Q47Signal, ANonFiniteSampleCountsAsSilence)
{
    // The limiter goes on as if the sample had been 0, in every mode.
    struct Row
    {
        float sample;
        int32_t mode; // 0 unlinked, 1 linked, 2 bypassed
        float threshold = 0.5f;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Row rows[] = {
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {inf, 0},
        {-inf, 0},
        {inf, 1},
        {std::nanf(""), 1},
        {inf, 2},
        {3e38f, 0, 0.0f}, // finite, but not after the input gain of +60 dB
    };
    const Stereo in = testSignal(4000);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.sample << " mode " << row.mode);
        auto run = [&](float at1000)
        {
            Q47Core core(44100.0f);
            core.setParameter(P::link, row.mode == 1 ? 1.0f : 0.0f);
            core.setParameter(P::bypass, row.mode == 2 ? 1.0f : 0.0f);
            core.setParameter(P::threshold, row.threshold);
            Stereo signal = in;
            signal.left[1000] = at1000;
            // The sample sits at a different frame on each side, so the two channels are hit
            // separately.
            signal.right[2000] = at1000;
            return std::make_pair(render(core, signal, 64), kernelState(core));
        };
        const auto [out, state] = run(row.sample);
        const auto [silent, silentState] = run(0.0f);
        EXPECT_EQ(bits(out.left), bits(silent.left));
        EXPECT_EQ(bits(out.right), bits(silent.right));
        EXPECT_EQ(state, silentState);
    }
}

TEST(Q47Signal, ShorteningTheLookAheadReleasesAPastPeak)
{
    // A peak far back in a long window must not hold the gain down once the window is short.
    Q47Core core(44100.0f);
    core.setParameterPlain(P::threshold, 0.0f);
    core.setParameterPlain(P::peak, 0.0f);
    core.setParameterPlain(P::knee, 0.5f);
    core.setParameter(P::release, 0.0f);
    core.setParameter(P::lookAhead, 1.0f);
    Stereo in(40000, 0.1f);
    // The peak is the second frame. After the 20 frames rendered with the long window it is still
    // inside that window, which spans 221 frames at this rate, but it is outside the 7 frames that
    // remain once the look-ahead is 0.
    in.left[1] = in.right[1] = 2.0f;
    Stereo out(in.frames());
    limitertest::render(core, in, out, 0, 20, 20);
    core.setParameter(P::lookAhead, 0.0f);
    limitertest::render(core, in, out, 20, in.frames() - 20, 512);

    // The level the output would settle to had the peak never been there. The knee is read back
    // from the kernel, as the gain computer needs the value used there and not the one set in
    // plain units.
    const float settled = 0.1f * peakGain / gain(0.1f, core.getState()->getKernel().getKnee(0));
    // Exact equality, because the window passes input samples through unchanged and the input is a
    // constant 0.1.
    EXPECT_EQ(core.getState()->getKernel().getWindow(0).getMaximum(), 0.1f);
    EXPECT_NEAR(out.left.back(), settled, 1e-5f);
    EXPECT_NEAR(out.right.back(), settled, 1e-5f);
}


// How far above the ceiling the output may go while limiting: the smoothing cannot settle within
// look-aheads of 0.2 ms and below, the design's overshoot of up to +0.3 dB; else rounding only.
float allowance(float shortestLookAheadMs)
{
    // 0.3 dB is a factor of about 1.035. For longer look-aheads the margin is 0.05 %, which
    // together with the peak gain puts the ceiling near 1.0004.
    return shortestLookAheadMs <= 0.2f ? static_cast<float>(std::pow(10.0, 0.3 / 20.0)) : 1.0005f;
}

// A 0 dBFS sine with noise on top and, now and then, a burst four times as loud.
Stereo hotSignal(size_t frames, float rate)
{
    Stereo s = noise(frames, 0.3f, 17);
    for (size_t i = 0; i < frames; ++i)
    {
        // The sine keeps its 997 Hz at any sample rate.
        const float sine = std::sin(6.2831853f * 997.0f * static_cast<float>(i) / rate);
        // A burst lasts 1 ms, 48 frames at 48000 Hz, and the first begins at frame 0. Its period
        // of 4801 frames divides by none of the block sizes above 1 used here, so bursts keep
        // falling at new places within a block.
        const float burst = i % 4801 < static_cast<size_t>(rate / 1000.0f) ? 4.0f : 1.0f;
        s.left[i] = burst * (sine + s.left[i]);
        s.right[i] = burst * (0.8f * sine + s.right[i]);
    }
    return s;
}

TEST(Q47Signal, SwitchingBypassNeverLetsOutMoreThanTheSignalItCarries)
{
    // Bypass goes on and off every period frames, between blocks. While limiting the output keeps to
    // the ceiling; while bypassed it never exceeds the input it delays, and once the latency has
    // passed since the switch it is that input, bit for bit.
    struct Row
    {
        float rate;
        float threshold; // dB
        float lookAhead; // ms
        bool linked;
        size_t block;
        size_t period;
        bool startBypassed;
    };
    const Row rows[] = {
        {48000.0f, -20.0f, 1.0f, false, 256, 256 * 20, false}, // +20 dB as it engaged
        {48000.0f, -60.0f, 1.0f, false, 64, 64 * 30, false},   // +60 dB
        {48000.0f, 0.0f, 1.0f, false, 256, 256 * 25, true},    // switched on after starting bypassed
        {48000.0f, -20.0f, 1.0f, true, 256, 256 * 25, true},
        {44100.0f, -10.0f, 5.0f, true, 100, 700, false},
        {192000.0f, -30.0f, 2.5f, false, 512, 512 * 3, true},
        {96000.0f, -20.0f, 0.01f, false, 32, 96, false}, // the shortest look-ahead
        {48000.0f, -20.0f, 0.98f, false, 1, 1, false},   // every frame (an odd latency, 47)
        {48000.0f, -40.0f, 0.3f, true, 7, 21, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.rate << " Hz, threshold " << row.threshold << ", block "
                                        << row.block << ", period " << row.period);
        Q47Core core(row.rate);
        core.setParameterPlain(P::threshold, row.threshold);
        core.setParameterPlain(P::peak, 0.0f);
        core.setParameterPlain(P::lookAhead, row.lookAhead);
        core.setParameter(P::link, row.linked ? 1.0f : 0.0f);
        const size_t latency = static_cast<size_t>(core.getLatency());
        const Stereo in = hotSignal(row.block == 1 ? 6000 : 24000, row.rate);
        Stereo out(in.frames());
        const float ceiling = peakGain * allowance(row.lookAhead);
        bool bypassed = row.startBypassed;
        // The frame of the last switch, or 0 before any. With a row that starts bypassed this
        // makes the first latency frames count as a transition.
        size_t engaged = 0;
        for (size_t first = 0; first < in.frames(); first += row.block)
        {
            // The test runs at block starts only, so a row's period has to be a multiple of its
            // block; otherwise some switches would be left out.
            if (first > 0 && first % row.period == 0)
            {
                bypassed = !bypassed;
                engaged = first;
            }
            core.setParameter(P::bypass, bypassed ? 1.0f : 0.0f);
            const size_t n = std::min(row.block, in.frames() - first);
            ASSERT_EQ(limitertest::render(core, in, out, first, n, n), Q47Status::success);
            for (size_t i = first; i < first + n; ++i)
            {
                for (const auto& [x, y] : {std::make_pair(&in.left, &out.left), std::make_pair(&in.right, &out.right)})
                {
                    const float delayed = i < latency ? 0.0f : (*x)[i - latency];
                    const float got = (*y)[i];
                    if (!bypassed)
                    {
                        // Three cases. While limiting, the ceiling holds from the very first frame
                        // after the switch, with no time given to settle.
                        ASSERT_LE(std::fabs(got), ceiling) << "frame " << i;
                    }
                    else if (i >= engaged + latency)
                    {
                        // Once a full latency has passed since bypass came on, what leaves the
                        // delay line went in entirely after the switch, and the output must be
                        // that input unchanged.
                        ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(delayed)) << "frame " << i;
                    }
                    else
                    {
                        // In between, the output may be quieter than the delayed input but never
                        // louder: a signal with a +60 dB input gain on it must not slip through
                        // here. In the first latency frames the delayed input is 0, so the output
                        // must be silent. In the row that switches on every frame, each bypassed
                        // frame lands in this case.
                        ASSERT_LE(std::fabs(got), std::fabs(delayed)) << "frame " << i;
                    }
                }
            }
        }
    }
}

TEST(Q47Signal, ChangingTheLookAheadKeepsToTheCeiling)
{
    // The look-ahead goes back and forth between two lengths every 1237 frames (the bursts come
    // every 4801), or takes random lengths and releases block by block.
    struct Row
    {
        float rate;
        float shorter; // ms
        float longer;
        float release; // ms; 0 for random ones
        bool linked;
    };
    const Row rows[] = {
        {48000.0f, 0.1f, 5.0f, 1.0f, false}, // +0.95 dB as it grew
        {192000.0f, 0.5f, 5.0f, 1.0f, false},
        {44100.0f, 0.5f, 2.0f, 20.0f, true},
        {96000.0f, 0.3f, 3.0f, 5.0f, false},
        {48000.0f, 0.25f, 5.0f, 0.0f, false}, // +5.2 dBFS
        {192000.0f, 0.25f, 5.0f, 0.0f, true},
        {44100.0f, 0.01f, 5.0f, 0.0f, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.rate << " Hz, " << row.shorter << " to " << row.longer << " ms");
        Q47Core core(row.rate);
        core.setParameterPlain(P::threshold, 0.0f);
        core.setParameterPlain(P::peak, 0.0f);
        core.setParameter(P::link, row.linked ? 1.0f : 0.0f);
        // In the rows with random releases the 1 ms is only a start value, replaced before the
        // first block is rendered.
        core.setParameterPlain(P::release, row.release > 0.0f ? row.release : 1.0f);
        const Stereo in = hotSignal(60000, row.rate);
        Stereo out(in.frames());
        std::mt19937 random(9);
        std::uniform_real_distribution<float> lookAhead(row.shorter, row.longer);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        constexpr size_t block = 64;
        for (size_t first = 0; first < in.frames(); first += block)
        {
            if (row.release == 0.0f)
            {
                // A new length and release for each block of 64 frames means that one change often
                // meets the next before the first has played out; with 5 ms at 48000 Hz the delay
                // alone is 240 frames.
                core.setParameterPlain(P::lookAhead, lookAhead(random));
                core.setParameter(P::release, unit(random));
            }
            else
            {
                // Judged at the start of a block, so a change comes with the first block at or
                // after a multiple of 1237: the first one at frame 1280. Changes therefore drift
                // against the bursts.
                core.setParameterPlain(P::lookAhead, first / 1237 % 2 == 0 ? row.shorter : row.longer);
            }
            limitertest::render(core, in, out, first, std::min(block, in.frames() - first), block);
        }
        // The shorter length decides the allowance, since the overshoot can arise whenever that
        // length is in use.
        const float ceiling = peakGain * allowance(row.shorter);
        for (size_t i = 0; i < in.frames(); ++i)
        {
            ASSERT_LE(std::fabs(out.left[i]), ceiling) << "frame " << i;
            ASSERT_LE(std::fabs(out.right[i]), ceiling) << "frame " << i;
        }
    }
}

// The hot signal with each channel's level stepping through a table on its own, so that at any
// moment one side may be far louder than the other, or than it was a moment ago.
Stereo unevenSignal(size_t frames, float rate, size_t step)
{
    static constexpr float levels[] = {0.02f, 1.0f, 0.2f, 3.0f, 0.005f, 0.6f, 8.0f};
    constexpr size_t count = std::size(levels);
    Stereo s = hotSignal(frames, rate);
    for (size_t i = 0; i < frames; ++i)
    {
        // Left goes through the table in order, right in steps of three from entry 4. For the
        // first three levels that is 0.02 against 0.005, 1 against 0.02 and 0.2 against 3. Three
        // shares no factor with seven, so right visits every entry as well; the two meet only once
        // in a cycle, at entry 5.
        s.left[i] *= levels[i / step % count];
        s.right[i] *= levels[(i / step * 3 + 4) % count];
    }
    return s;
}

TEST(Q47Signal, SwitchingLinkKeepsToTheCeiling)
{
    // Link goes on and off every period frames, between blocks, while the channels' levels step
    // apart; linked, the right chain rests, and unlinked, the left window saw one side only. The
    // output keeps to the ceiling that it keeps to with Link held either way. One row passes
    // through bypass on its way.
    struct Row
    {
        float rate;
        float threshold; // dB
        float lookAhead; // ms
        size_t block;
        size_t period;
        size_t step; // frames between level changes
        bool startLinked;
        size_t bypassEvery = 0; // bypassed for one block after every so many switches
    };
    const Row rows[] = {
        {48000.0f, -20.0f, 1.0f, 256, 256 * 12, 1000, true}, // +24 dBFS as it unlinked
        {48000.0f, 0.0f, 1.0f, 256, 256 * 12, 1000, false}, // +4.5 dBFS as it linked
        {44100.0f, -40.0f, 5.0f, 100, 1500, 700, true},
        {96000.0f, -10.0f, 2.0f, 512, 512 * 4, 1300, false},
        {192000.0f, -30.0f, 2.5f, 512, 512 * 5, 2500, true}, // +43 dBFS as it unlinked
        {96000.0f, -20.0f, 0.01f, 32, 96, 200, false}, // the shortest look-ahead
        {48000.0f, -20.0f, 0.98f, 1, 1, 37, true},     // every frame
        {48000.0f, -30.0f, 0.3f, 7, 21, 90, false},
        {44100.0f, -20.0f, 1.0f, 64, 64 * 10, 500, true, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.rate << " Hz, threshold " << row.threshold << ", block "
                                        << row.block << ", period " << row.period);
        const Stereo in = unevenSignal(row.block == 1 ? 8000 : 30000, row.rate, row.step);
        const float ceiling = peakGain * allowance(row.lookAhead);
        // The loudest output of the limiting blocks, and its frame.
        auto loudest = [&](bool switching, bool startLinked)
        {
            // Each run gets its own core, so nothing carries over from one way of linking to the
            // next.
            Q47Core core(row.rate);
            core.setParameterPlain(P::threshold, row.threshold);
            core.setParameterPlain(P::peak, 0.0f);
            core.setParameterPlain(P::lookAhead, row.lookAhead);
            Stereo out(in.frames());
            bool linked = startLinked;
            size_t switches = 0;
            std::pair<float, size_t> result{0.0f, 0};
            for (size_t first = 0; first < in.frames(); first += row.block)
            {
                bool bypassed = false;
                if (switching && first > 0 && first % row.period == 0)
                {
                    linked = !linked;
                    ++switches;
                    // The flag is declared anew for each block, so bypass lasts for just the block
                    // that begins at the switch. With bypassEvery at 2, that is the second, fourth
                    // and sixth switch and so on; 0 turns it off.
                    bypassed = row.bypassEvery > 0 && switches % row.bypassEvery == 0;
                }
                core.setParameter(P::link, linked ? 1.0f : 0.0f);
                core.setParameter(P::bypass, bypassed ? 1.0f : 0.0f);
                const size_t n = std::min(row.block, in.frames() - first);
                // An ASSERT would return without a value, which a lambda that returns a result
                // does not allow.
                EXPECT_EQ(limitertest::render(core, in, out, first, n, n), Q47Status::success);
                // Bypassed blocks are left out because they carry the input, which may well lie
                // above the ceiling.
                for (size_t i = first; i < first + n && !bypassed; ++i)
                {
                    for (const float y : {out.left[i], out.right[i]})
                    {
                        result = std::fabs(y) > result.first ? std::make_pair(std::fabs(y), i) : result;
                    }
                }
            }
            return result;
        };
        // The two runs with Link held still come first. If one of them fails as well, the cause
        // lies in the limiting itself and not in the switching.
        for (const auto& [switching, startLinked] :
             {std::pair{false, false}, std::pair{false, true}, std::pair{true, row.startLinked}})
        {
            const auto [peak, at] = loudest(switching, startLinked);
            EXPECT_LE(peak, ceiling) << (switching ? "switching" : startLinked ? "linked" : "unlinked")
                                     << std::showpos << ": " << 20.0f * std::log10(peak) << " dBFS at frame "
                                     << at;
        }
    }
}

TEST(Q47Signal, SwitchingLinkMovesNoGainUpAtOnce)
{
    // Three stretches, the middle one with a loud first half on one channel; the reductions release
    // slowly. At a switch each channel's reduction value goes on from where it was, or from the
    // smaller of the two when they come to share one: never from a chain that rested, nor from the
    // lighter of two.
    struct Row
    {
        float rate;
        bool linked[3];
        int32_t loud; // the channel with the loud half
    };
    const Row rows[] = {
        {48000.0f, {false, false, true}, Q47Kernel::right},
        {48000.0f, {false, false, true}, Q47Kernel::left},
        {44100.0f, {false, true, false}, Q47Kernel::right}, // the right chain rested in between
        {96000.0f, {false, true, false}, Q47Kernel::left},
        {192000.0f, {true, false, true}, Q47Kernel::right},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.rate << " Hz, loud " << row.loud << ", last stretch "
                                        << (row.linked[2] ? "linked" : "unlinked"));
        Q47Core core(row.rate);
        core.setParameterPlain(P::threshold, -20.0f);
        // The loud half ends 25 ms before the next stretch. With a release this long the reduction
        // is still in force at the switch, so a gain that jumped up would be seen.
        core.setParameterPlain(P::release, 300.0f);
        // 50 ms, or 2400 frames at 48000 Hz. The loud half then covers frames 2400 to 3599, and
        // the last stretch starts at frame 4800.
        const auto stretch = static_cast<size_t>(row.rate * 0.05f);
        Stereo in = noise(3 * stretch, 0.01f, 23);
        std::vector<float>& loud = row.loud == Q47Kernel::left ? in.left : in.right;
        for (size_t i = stretch; i < stretch + stretch / 2; ++i)
        {
            loud[i] *= 100.0f;
        }
        Stereo out(in.frames());
        float before[2] = {1.0f, 1.0f};
        // One frame per block, so that the reduction meters show the value after every single
        // frame and the frames on both sides of a switch can be compared.
        for (size_t i = 0; i < in.frames(); ++i)
        {
            const bool linked = row.linked[i / stretch];
            core.setParameter(P::link, linked ? 1.0f : 0.0f);
            limitertest::render(core, in, out, i, 1, 1);
            const float now[2] = {core.getState()->getMeter(4), core.getState()->getMeter(5)};
            // Only the first frame of a stretch can be a switch, and only if Link differs from the
            // stretch before. Rows that hold Link over two stretches have one switch, the others
            // two.
            if (i > 0 && i % stretch == 0 && linked != row.linked[i / stretch - 1])
            {
                for (int32_t c = 0; c < 2; ++c)
                {
                    // Say the reductions were 0.2 and 0.9. On linking, both channels may read at
                    // most 0.2 * 1.01 = 0.202, so the loud side does not jump up to the lighter
                    // value. On unlinking, each channel is held to its own last reading. The 1 %
                    // leaves room for one frame of ordinary release.
                    const float from = linked ? std::min(before[0], before[1]) : before[c];
                    EXPECT_LE(now[c], from * 1.01f) << "channel " << c << ", frame " << i;
                }
            }
            before[0] = now[0];
            before[1] = now[1];
        }
    }
}

#if defined(__SSE__)
TEST(Q47Signal, AnInputWithoutDenormalsGivesTheSameOutputWhateverTheFlushModes)
{
    // Every parameter changes now and then, Bypass and Look Ahead included, with quiet stretches
    // whose releasing envelopes and filters come close to the denormal range.
    constexpr unsigned flushModes = 0x8040; // flush to zero, denormals are zero
    // The flush modes belong to the thread, so the old setting is kept to be put back for the
    // tests that follow.
    const unsigned saved = _mm_getcsr();
    Stereo in = testSignal(40000);
    for (size_t i = 20000; i < 30000; ++i)
    {
        in.left[i] = in.right[i] = 0.0f;
    }
    std::vector<uint32_t> results[2];
    for (int flushing = 0; flushing < 2; ++flushing)
    {
        // Both passes state the two modes outright, on or off, whatever the setting was before.
        // The other control bits stay as they were.
        _mm_setcsr(flushing ? (saved | flushModes) : (saved & ~flushModes));
        Q47Core core(48000.0f);
        // Seeded anew for each pass, so both make the same parameter changes at the same frames
        // and only the flush modes differ.
        std::mt19937 random(4);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        Stereo out(in.frames());
        for (size_t first = 0; first < in.frames(); first += 300)
        {
            // The remainder covers a draw that rounds up to 1, which would otherwise give index 7.
            const int32_t index = static_cast<int32_t>(unit(random) * 7.0f) % 7;
            core.setParameter(index, index <= 1 ? (unit(random) < 0.5f ? 0.0f : 1.0f) : unit(random));
            limitertest::render(core, in, out, first, std::min<size_t>(300, in.frames() - first), 300);
        }
        results[flushing] = bits(out.left);
        const std::vector<uint32_t> right = bits(out.right);
        const std::vector<uint32_t> state = kernelState(core);
        // Output and kernel state go into one list, so a difference that has not yet reached the
        // output is found too.
        results[flushing].insert(results[flushing].end(), right.begin(), right.end());
        results[flushing].insert(results[flushing].end(), state.begin(), state.end());
    }
    // Put back before the comparison, so the setting is restored even when the check fails.
    _mm_setcsr(saved);
    EXPECT_EQ(results[0], results[1]);
}
#endif

} // namespace
} // namespace zevo
