/*
 * Checks the saturator's curve, the ramp of its amount and the cases where samples pass untouched.
 * A block is shaped with the amount in force at its start, and the amount then moves by the
 * block's length, so the tests steer the state by the blocks they feed. The small helpers feed
 * constant blocks and bring the amount to rest; the tests then compare against stored values, a
 * formula or a twin instance. The kernel choice is shared by all instances, so tests that switch
 * it put it back at the end.
 */
#include "plugin/audio/Saturator.h"

#include "tests/support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace
{

using namespace zevo;
using test::Channel;
using test::holding;
using test::valid;

// Runs one block of n copies of x through the saturator and answers the first output.
float run(Saturator& saturator, float x, int32_t n = 128)
{
    // The amount doesn't change inside a block, so the first output stands for all n. The call
    // still moves a ramp on: the default 128 samples are a quarter of a 512 sample ramp.
    Channel channel = holding(std::vector<float>(n, x));
    saturator.processInPlace(channel);
    return channel.getData()[0];
}

// A saturator whose amount has settled at s.
void settle(Saturator& saturator, float s)
{
    // One block of 512 samples completes the ramp. That silent block is still shaped with the old
    // amount; the next one is the first to use s.
    saturator.setAmount(s);
    run(saturator, 0.0f, 512);
}

TEST(Saturator, ArctangentApproximation)
{
    struct Case
    {
        float t, expected;
    };
    // These are the approximation's own values, not those of std::atan: 0.5 gives 0.46371835,
    // where the true arctangent is about 0.46364761. The two neighbouring floats at 0.5235988 pin
    // both sides of the branch, whose results differ by about 0.0001.
    const Case cases[] = {
        {0.1f, 0.09966867f},
        {0.5f, 0.46371835f},
        {0.5235988f, 0.48244691f}, // the direct branch's
                                   // edge
        {0.52359885f, 0.4823480f},
        {0.6f, 0.54041952f},
        {1.0f, 0.78539824f},
        {2.0f, 1.10714877f},
        {4.0f, 1.32581770f},
        {10.0f, 1.47112775f},
        {-0.75f, -0.64350116f},
        {0.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(atanApprox(c.t), c.expected) << c.t;
}

TEST(Saturator, CurveByAmount)
{
    struct Case
    {
        float amount, x, y;
    };
    // With k = 2^(3s - 1), the curve is y = atan(kx) / atan(k) * 10^(0.3s). For s = 1 and x = 0.5,
    // k is 4, so y = 1.10714877 / 1.32581770 * 1.9952623 = 1.66618. At x = 1 the quotient is 1 and
    // the gain alone remains, as in 10^0.15 = 1.4125376 for s = 0.5.
    const Case cases[] = {
        {0.25f, 0.1f, 0.1426034f},    {0.25f, 0.5f, 0.6765823f},    {0.25f, 1.0f, 1.1885022f},
        {1 / 3.0f, 0.1f, 0.1597603f}, {1 / 3.0f, 0.5f, 0.7433004f}, {1 / 3.0f, 1.0f, 1.2589254f},
        {0.5f, 0.1f, 0.2077291f},     {0.5f, 0.5f, 0.9100524f},     {0.5f, 1.0f, 1.4125376f},
        {0.8f, 0.1f, 0.3710006f},     {0.8f, 0.5f, 1.3261348f},     {0.8f, 1.0f, 1.7378008f},
        {1.0f, 0.1f, 0.5726535f},     {1.0f, 0.5f, 1.6661808f},     {1.0f, 1.0f, 1.9952623f},
    };
    for (const Case& c : cases)
    {
        // A new instance for each case starts its ramp from amount 0, so no case depends on the
        // one before.
        Saturator saturator;
        settle(saturator, c.amount);
        EXPECT_NEAR(run(saturator, c.x), c.y, 2e-6f) << c.amount << " " << c.x;
        // The curve is odd: a negated input must give the negated output, without any offset.
        EXPECT_NEAR(run(saturator, -c.x), -c.y, 2e-6f) << c.amount << " " << -c.x;
    }
}

TEST(Saturator, BlocksFollowTheSampleCurveToTheBit)
{
    // Magnitudes around every branch point of the arctangent, both signs, zeros and infinities.
    std::vector<float> inputs = {0.0f, -0.0f, INFINITY, -INFINITY, 1e-30f, 7.0f};
    // Each step grows by 1.37 percent, so small and large magnitudes are sampled equally densely.
    // Both float neighbours of each value are added too, as a kernel may differ from the scalar
    // code by just one rounding.
    for (float x = 0.001f; x < 40.0f; x *= 1.0137f)
        for (float near : {x, std::nextafter(x, 0.0f), std::nextafter(x, 100.0f)})
            inputs.insert(inputs.end(), {near, -near});
    // The scales are 1/k for the amounts 0.5, 0.8 and 1.0 used below, so that input times k lands
    // on a branch edge or right beside it. For example, 1.0 / 4 = 0.25, which amount 1.0
    // multiplies by 4 back to 1.0.
    for (float edge : {0.5235988f, 1.0f, 0.26794919f})
        for (float scale : {1.0f / 1.41421354f, 1.0f / 2.63901591f, 1.0f / 4.0f})
            for (float near :
                 {edge * scale, std::nextafter(edge * scale, 0.0f), std::nextafter(edge * scale, 9.0f)})
                inputs.push_back(near);

    // Every kernel this processor runs, and a block length that leaves a tail to each width.
    inputs.push_back(0.75f);
    // useKernel switches the kernel and answers the one used until then, which is kept here to be
    // restored after the loop.
    const Saturator::Kernel widest = Saturator::useKernel(Saturator::Kernel::portable);
    for (const Saturator::Kernel kernel :
         {Saturator::Kernel::portable, Saturator::Kernel::sse2, Saturator::Kernel::avx2})
    {
        for (float s : {0.5f, 0.8f, 1.0f})
        {
            // A processor may lack a kernel; the loop then goes on with the others.
            if (!Saturator::isKernelAvailable(kernel))
                continue;
            Saturator::useKernel(kernel);
            Saturator saturator;
            settle(saturator, s);
            // Processing in place overwrites the channel, so each run needs its own copy of the
            // inputs.
            Channel channel = holding(inputs);
            saturator.processInPlace(channel);
            // The power is taken in double and rounded to float once. Working in float from the
            // start could change the last bit, and the comparison below allows no difference.
            const float k = static_cast<float>(std::pow(2.0, 3.0 * s - 1.0));
            // The gain and the division stay in double too, with one rounding at the end. Dividing
            // by atanApprox(k) makes an input of 1 come out at the gain itself.
            const float norm =
                static_cast<float>(std::pow(std::pow(10.0, 0.30000000000000004), double(s)) / atanApprox(k));
            for (size_t i = 0; i < inputs.size(); ++i)
            {
                const float expected = atanApprox(inputs[i] * k) * norm;
                // Comparing the bits also tells -0.0 from 0.0, which == takes as equal. The
                // assertion ends the test at the first mismatch rather than reporting thousands of
                // them.
                ASSERT_EQ(std::bit_cast<uint32_t>(channel.getData()[i]), std::bit_cast<uint32_t>(expected))
                    << "kernel " << int(kernel) << " amount " << s << " input " << inputs[i];
            }
        }
    }
    Saturator::useKernel(widest);
    EXPECT_TRUE(Saturator::isKernelAvailable(Saturator::Kernel::portable));
}

TEST(Saturator, AmountZeroPassesTheSignalUnchanged)
{
    // A new instance stands at amount 0. The curve itself would not be transparent there: k would
    // be 0.5, and 0.1 would become about 0.1077. Unchanged output therefore needs a path of its
    // own.
    Saturator saturator;
    const std::vector<float> signal = {0.1f, -0.7f, 1e-30f, 3.0f, -0.0f};
    Channel output(16, nullptr);
    EXPECT_EQ(saturator.process(holding(signal), output), 5);
    EXPECT_EQ(valid(output), signal);
}

TEST(Saturator, TheAmountIsConstantWithinABlockAndRampsBetweenBlocks)
{
    Saturator saturator;
    saturator.setAmount(1.0f);
    EXPECT_EQ(run(saturator, 0.5f, 256), 0.5f); // the block starts at amount 0
    // The first 256 samples took the amount halfway from 0 to 1, so this block runs at exactly 0.5
    // and must equal a settled reference. It also completes the ramp, which is why the last check
    // expects the curve of amount 1.
    const float half = run(saturator, 0.5f, 256);
    Saturator reference;
    settle(reference, 0.5f);
    EXPECT_EQ(half, run(reference, 0.5f));
    EXPECT_NEAR(run(saturator, 0.5f), 1.6661808f, 2e-6f);
}

TEST(Saturator, BypassRampsTheAmountToZeroAndBack)
{
    Saturator saturator;
    settle(saturator, 0.8f);
    saturator.setFlags(Effect::bypassFlag, true);
    // Each block of 128 samples covers a quarter of the ramp, so the amount falls by 0.8 / 4 =
    // 0.2. The listed values are those before the block, hence the subtraction in the check.
    for (float expected : {0.8f, 0.6f, 0.4f, 0.2f})
    {
        run(saturator, 0.0f, 128);
        EXPECT_NEAR(saturator.getAmountSmoother().getCurrent(), expected - 0.2f, 1e-6f);
    }
    // An exact zero matters, because a tiny remainder would still select the curve instead of the
    // transparent path.
    EXPECT_EQ(saturator.getAmountSmoother().getCurrent(), 0.0f);
    EXPECT_EQ(run(saturator, 0.1f), 0.1f); // transparent, not the +0.65 dB of an amount just above 0

    saturator.setSampleRate(48000); // another update while bypassed keeps the amount to return to
    saturator.setAmount(0.3f);      // waits for the bypass to end
    run(saturator, 0.0f, 512);
    EXPECT_EQ(saturator.getAmountSmoother().getCurrent(), 0.0f);
    saturator.setFlags(Effect::bypassFlag, false);
    // Leaving bypass ramps to 0.3, the amount set in the meantime, and not back to the earlier
    // 0.8.
    run(saturator, 0.0f, 512);
    EXPECT_FLOAT_EQ(saturator.getAmountSmoother().getCurrent(), 0.3f);
    saturator.setSampleRate(44100);
    run(saturator, 0.0f, 512);
    EXPECT_FLOAT_EQ(saturator.getAmountSmoother().getCurrent(), 0.3f);
}

TEST(Saturator, BypassIsTransparentWhateverTheBlockSizes)
{
    // Uneven blocks split the ramp at different points and so round differently. The blocks after
    // bypass add up to more than 512 samples even for first = 1, so the amount must have reached
    // exactly 0 each time.
    for (int32_t first : {1, 37, 100, 255, 333, 511, 700})
    {
        Saturator saturator;
        saturator.setAmount(0.61803f);
        run(saturator, 0.0f, first);
        run(saturator, 0.0f, 1024);
        saturator.setFlags(Effect::bypassFlag, true);
        for (int32_t n : {first, 77, 129, 1000})
            run(saturator, 0.0f, n);
        EXPECT_EQ(run(saturator, 0.1f), 0.1f) << first;
    }
}

TEST(Saturator, ProcessOrPassLeavesTheCopyOutAtAmountZero)
{
    // One saturator processes, its twins process or pass, on channels and on bare samples: the same
    // samples and the same ramp.
    Saturator processing, passing, bare;
    const std::vector<float> input = {0.9f, -0.5f, 0.25f, 1.5f, -1.2f, 0.0f, 0.7f};
    // Eight blocks of 7 samples are 56 of the ramp's 512. The second amount thus reaches 0.6 * 56
    // / 512, about 0.066, and the third doesn't get back to 0. Input is passed in nine blocks: the
    // eight at amount 0 and the first after 0.6 is set, which still starts at 0.
    for (float amount : {0.0f, 0.6f, 0.0f})
    {
        processing.setAmount(amount);
        passing.setAmount(amount);
        bare.setAmount(amount);
        for (int32_t block = 0; block < 8; ++block)
        {
            const Channel in = holding(input);
            // The 9.0 is a marker that no input contains, so an output that was written shows.
            Channel out = holding(std::vector<float>(input.size(), 9.0f));
            Channel reference = holding(std::vector<float>(input.size(), 9.0f));
            processing.process(in, reference);
            // Read before the call, since the call moves the ramp on while the block is decided by
            // the amount at its start.
            const float amountBefore = passing.getAmountSmoother().getCurrent();
            const Channel& result = passing.processOrPass(in, out);
            // A passed block must advance the ramp like a processed one, or the twins would drift
            // apart.
            EXPECT_EQ(processing.getAmountSmoother().getCurrent(), passing.getAmountSmoother().getCurrent());
            if (amountBefore == 0.0f)
            {
                // The input is the result; the output is left alone.
                EXPECT_EQ(&result, &in);
                EXPECT_EQ(valid(out), std::vector<float>(input.size(), 9.0f));
            }
            else
                EXPECT_EQ(&result, &out);
            EXPECT_EQ(valid(result), valid(reference)) << amount << " " << block;

            std::vector<float> room(input.size(), 9.0f);
            const float* samples = bare.processOrPass(input.data(), room.data(), static_cast<int32_t>(input.size()));
            EXPECT_EQ(bare.getAmountSmoother().getCurrent(), passing.getAmountSmoother().getCurrent());
            EXPECT_EQ(samples, amountBefore == 0.0f ? input.data() : room.data());
            EXPECT_EQ(std::vector<float>(samples, samples + input.size()), valid(reference)) << amount << " " << block;
            if (amountBefore == 0.0f)
            {
                EXPECT_EQ(room, std::vector<float>(input.size(), 9.0f));
            }
        }
    }
}

TEST(Saturator, APairOfChannelsGivesWhatEachGivesAlone)
{
    // Both channels of a stereo input in one pass, against a twin of each on its own: the same
    // samples to the bit, the same ramps, and the input itself where a channel passes. Amounts that
    // differ between the channels, ramps, and block lengths that leave a tail to each kernel width.
    struct Case
    {
        float left, right;
        int32_t frames;
    };
    // The pairs cover both channels passing, just one of them passing, and both processed with
    // different amounts. In the first block all of them pass, since every ramp starts at 0.
    const Case cases[] = {{0.0f, 0.0f, 64}, {0.6f, 0.0f, 64}, {0.0f, 0.8f, 37}, {0.5f, 0.8f, 64}, {1.0f, 0.3f, 45}};
    const auto bits = [](const float* samples, int32_t n) {
        std::vector<uint32_t> words(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            words[static_cast<size_t>(i)] = std::bit_cast<uint32_t>(samples[i]);
        return words;
    };
    const Saturator::Kernel widest = Saturator::useKernel(Saturator::Kernel::portable);
    for (const Saturator::Kernel kernel : {Saturator::Kernel::portable, Saturator::Kernel::sse2, Saturator::Kernel::avx2})
    {
        if (!Saturator::isKernelAvailable(kernel))
            continue;
        Saturator::useKernel(kernel);
        for (const Case& c : cases)
        {
            Saturator left, right, aloneLeft, aloneRight;
            left.setAmount(c.left);
            aloneLeft.setAmount(c.left);
            right.setAmount(c.right);
            aloneRight.setAmount(c.right);
            for (int32_t block = 0; block < 12; ++block) // ramping, then settled
            {
                std::vector<float> inputs[2], rooms[2], aloneRooms[2];
                for (int32_t ch = 0; ch < 2; ++ch)
                {
                    // The offsets shift the sine per block and channel, so swapped channels or a
                    // repeated block would show. The peaks of 1.5 and 1.6 go beyond full scale.
                    for (int32_t i = 0; i < c.frames; ++i)
                        inputs[ch].push_back(std::sin(0.37f * float(i + 11 * block + 5 * ch)) * (1.5f + 0.1f * float(ch)));
                    rooms[ch].assign(inputs[ch].size(), 9.0f);
                    aloneRooms[ch].assign(inputs[ch].size(), 9.0f);
                }
                const float* const in[2] = {inputs[0].data(), inputs[1].data()};
                float* const room[2] = {rooms[0].data(), rooms[1].data()};
                const float* result[2] = {};
                // The two saturators keep their own ramps; result receives, per channel, a pointer
                // to either the input or the room.
                Saturator::processOrPass(left, right, in, room, c.frames, result);
                const float* const alone[2] = {aloneLeft.processOrPass(in[0], aloneRooms[0].data(), c.frames),
                                               aloneRight.processOrPass(in[1], aloneRooms[1].data(), c.frames)};
                for (int32_t ch = 0; ch < 2; ++ch)
                {
                    SCOPED_TRACE(testing::Message() << "kernel " << int(kernel) << " amounts " << c.left << "/"
                                                    << c.right << " block " << block << " channel " << ch);
                    EXPECT_EQ(result[ch], alone[ch] == in[ch] ? in[ch] : room[ch]);
                    EXPECT_EQ(bits(result[ch], c.frames), bits(alone[ch], c.frames));
                    if (result[ch] == in[ch])
                    {
                        EXPECT_EQ(rooms[ch], std::vector<float>(inputs[ch].size(), 9.0f));
                    }
                }
                EXPECT_EQ(left.getAmountSmoother().getCurrent(), aloneLeft.getAmountSmoother().getCurrent());
                EXPECT_EQ(right.getAmountSmoother().getCurrent(), aloneRight.getAmountSmoother().getCurrent());
            }
        }
    }
    Saturator::useKernel(widest);
}

TEST(Saturator, NeverWritesPastASmallerOutput)
{
    Saturator saturator;
    settle(saturator, 0.5f);
    std::vector<float> small(64); // exactly 64 floats: a write beyond shows under the sanitizer
    Channel output(64, small.data());
    // The answer is the 256 samples of the input, although the output holds and reports just 64.
    EXPECT_EQ(saturator.process(holding(std::vector<float>(256, 0.5f)), output), 256);
    EXPECT_EQ(output.getLength(), 64);
    // The last float that fits must still be written, with the value the curve table gives for
    // amount 0.5 and input 0.5.
    EXPECT_NEAR(small[63], 0.9100524f, 2e-6f);
}

} // namespace
