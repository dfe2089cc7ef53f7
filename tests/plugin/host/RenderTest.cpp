/*
 * Runs whole plug-in instances through the host's real-time and offline render calls and compares
 * the samples with those of a simple delay engine. Real-time tests hand over arrays of channel
 * pointers; offline tests fill connectors through OfflineRender, after startPass has begun a pass.
 * Since the engine only delays, the expected output can be computed exactly, and a lost, repeated
 * or shifted sample shows up. The last tests check that the real-time path neither allocates nor
 * locks, and that the lock counter used for this does count.
 */
#include "plugin/host/ASProcess.h"
#include "plugin/host/RTASProcess.h"

#include "documents/ParameterValue.h"
#include "foundation/Message.h"
#include "tests/plugin/host/BindingFixtures.h"
#include "tests/support/AllocationHook.h"
#include "tests/support/LockHook.h"

#include <gtest/gtest.h>

#include <mutex>
#include <numeric>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;
using platform::EffectFormat;
using platform::HostedOffline;
using platform::stemFormatMono;
using platform::stemFormatStereo;

// Most expectations are written in terms of this value, but the counts 0, 1, 4, 4, 4 further down
// hold only for a latency of 7.
constexpr int32_t latency = DelayEngine::latency;

// The samples later by the latency, as the delay engine gives them.
std::vector<float> delayed(const std::vector<float>& samples)
{
    std::vector<float> later(samples.size(), 0.0f);
    // Starting at latency keeps the index from going below zero. The samples before it stay 0, and
    // so does the whole result when the input is no longer than the latency.
    for (size_t i = latency; i < samples.size(); ++i)
        later[i] = samples[i - latency];
    return later;
}

// Neighbouring samples differ by one, so a shift can't go unnoticed, and whole numbers this small
// are exact in a float, which allows comparison without a tolerance.
std::vector<float> ramp(int32_t frames, float start = 1.0f)
{
    std::vector<float> samples(static_cast<size_t>(frames));
    std::iota(samples.begin(), samples.end(), start);
    return samples;
}

class RenderTest : public BindingTest
{
protected:
    // Counts the engine's render calls, which shows how a host block was divided.
    int64_t renders(platform::HostedProcess& process)
    {
        return dynamic_cast<DelayEngine*>(plugin(process).getFirstModule()->getEngine())->renders.load();
    }
};

// The engine's result is added to what the output buffer holds. In place that is the input, so
// left[7] becomes 8 + 1 = 9. A separate buffer must be cleared first, or the 9.0 put into out
// would remain in the sum.
TEST_F(RenderTest, InPlaceKeepsTheInputAndASeparateOutputStartsCleared)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    std::vector<float> left = ramp(64);
    std::vector<float> right = ramp(64, 100.0f);
    std::vector<float> out(64, 9.0f);
    float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {left.data(), out.data()}; // the left in place, the right apart
    // Copies are taken before rendering, because left is overwritten by its own output.
    const std::vector<float> leftIn = left;
    const std::vector<float> rightIn = right;
    process->asRealTime()->render(inputs, outputs, 64);
    const std::vector<float> later = delayed(leftIn);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_EQ(left[i], leftIn[i] + later[i]) << i;
    EXPECT_EQ(out, delayed(rightIn));
}

TEST_F(RenderTest, MonoToStereoReadsItsOneInput)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatMono, stemFormatStereo);
    std::vector<float> in = ramp(32);
    std::vector<float> left(32, 5.0f);
    std::vector<float> right(32, 5.0f);
    // Reading a second pointer here would run past the array, although the plug-in has two
    // outputs.
    float* inputs[] = {in.data()}; // one buffer: the host has one input
    float* outputs[] = {left.data(), right.data()};
    process->asRealTime()->render(inputs, outputs, 32);
    EXPECT_EQ(left, delayed(in));
    // The right output gets no signal but must still be cleared of the 5.0 it held.
    EXPECT_EQ(right, std::vector<float>(32, 0.0f));
}

// With no usable quantum the block size is 32, so 100 frames are rendered as 32 + 32 + 32 + 4,
// four calls. The output must equal one unbroken delay, so the parts have to join without a gap.
TEST_F(RenderTest, ABlockLongerThanTheBlockSizeInForceIsRenderedInParts)
{
    recordingHost().quantum = 0;
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    EXPECT_EQ(binding(*process).getBlockSize(), RTASProcess::fallbackBlockSize);
    // Only the difference counts, so renders made while the instance was set up don't matter.
    const int64_t before = renders(*process);
    std::vector<float> left = ramp(100);
    std::vector<float> right = ramp(100, -50.0f);
    std::vector<float> outLeft(100), outRight(100);
    float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    process->asRealTime()->render(inputs, outputs, 100);
    EXPECT_EQ(outLeft, delayed(left));
    EXPECT_EQ(outRight, delayed(right));
    EXPECT_EQ(renders(*process) - before, 4);
}

// Zero and negative quanta give 32, while 1 and 4096 are taken as they are.
TEST_F(RenderTest, TheQuantumFallsBackTo32)
{
    for (int32_t quantum : {0, -5, 1, 4096})
    {
        recordingHost().quantum = quantum;
        auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
        EXPECT_EQ(binding(*process).getBlockSize(), quantum > 0 ? quantum : 32) << quantum;
    }
    // The host's quantum is still 4096 from the loop, so 512 shows that an offline instance
    // doesn't follow it.
    auto offline = makeInstance(EffectFormat::offline, stemFormatStereo, stemFormatStereo);
    EXPECT_EQ(binding(*offline).getBlockSize(), 512);
}

// Plays the host's part in an offline pass. It only refers to the process, which must be an
// offline one and outlive it, and it leaves startPass to the caller.
class OfflineRender
{
public:
    OfflineRender(platform::HostedProcess& process, int32_t channels) : offline_(*process.asOffline()), channels_(channels) {}

    // Renders the block of input from start on; answers the count and keeps what came out.
    int32_t block(const std::vector<float>& input, int32_t start, int32_t frames, bool bypass = false)
    {
        // These buffers live only for this call, so the connectors are pointed at new ones for
        // each block and must not be read through afterwards.
        std::vector<std::vector<float>> ins(static_cast<size_t>(channels_)), outs(static_cast<size_t>(channels_));
        for (int32_t c = 0; c < channels_; ++c)
        {
            // The caller must keep start + frames within the input.
            ins[size_t(c)].assign(input.begin() + start, input.begin() + start + frames);
            // The 3.0 is a filler that would show in the output if a sample were counted but never
            // written.
            outs[size_t(c)].assign(size_t(frames), 3.0f);
            *offline_.getInputConnector(c) = {ins[size_t(c)].data(), frames};
            *offline_.getOutputConnector(c) = {outs[size_t(c)].data(), 0};
        }
        const int32_t count = offline_.render(bypass);
        for (int32_t c = 0; c < channels_; ++c)
        {
            // The render must report the frames it produced on each output connector and mark each
            // input as used up by setting its count to 0.
            EXPECT_EQ(offline_.getOutputConnector(c)->count, count);
            EXPECT_EQ(offline_.getInputConnector(c)->count, 0);
        }
        // Only the first channel is kept, and output keeps growing from block to block and from
        // pass to pass.
        if (count > 0)
            output.insert(output.end(), outs[0].begin(), outs[0].begin() + count);
        return count;
    }

    std::vector<float> output;

private:
    HostedOffline& offline_;
    int32_t channels_;
};

// The first block loses the latency, 512 - 7 = 505 frames, and the second comes out whole. The
// samples are compared before the second pass starts, because that pass appends to the same
// output.
TEST_F(RenderTest, AnOfflinePassStartsAtTheLatency)
{
    auto process = makeInstance(EffectFormat::offline, stemFormatStereo, stemFormatStereo);
    const std::vector<float> input = ramp(2048);
    OfflineRender pass(*process, 2);
    process->asOffline()->startPass(0);
    EXPECT_EQ(pass.block(input, 0, 512), 512 - latency);
    EXPECT_EQ(pass.block(input, 512, 512), 512);
    // The plug-in's output from the latency on: the input itself, aligned.
    EXPECT_EQ(pass.output, std::vector<float>(input.begin(), input.begin() + 1024 - latency));
    // A new pass drops the latency again.
    process->asOffline()->startPass(0);
    EXPECT_EQ(pass.block(input, 1024, 100), 100 - latency);
}

// Seven frames have to go, in blocks of four: the first block loses all 4, the second loses 3 and
// gives 1, and the rest are complete. That makes 13 frames, or 20 - 7.
TEST_F(RenderTest, ALatencyLongerThanTheFirstBlockIsDroppedAcrossBlocks)
{
    auto process = makeInstance(EffectFormat::offline, stemFormatMono, stemFormatMono);
    const std::vector<float> input = ramp(64);
    OfflineRender pass(*process, 1);
    process->asOffline()->startPass(0);
    std::vector<int32_t> counts;
    for (int32_t start = 0; start < 20; start += 4)
        counts.push_back(pass.block(input, start, 4));
    EXPECT_EQ(counts, (std::vector<int32_t>{0, 1, 4, 4, 4}));
    EXPECT_EQ(pass.output, std::vector<float>(input.begin(), input.begin() + 20 - latency));
}

// Before the first block of a pass the range is the 512 frames asked for; after it, 512 + 7 = 519.
// A new startPass brings back the first answer.
TEST_F(RenderTest, TheOutputRangeCountsTheLatencyAfterTheFirstBlock)
{
    auto process = makeInstance(EffectFormat::offline, stemFormatStereo, stemFormatStereo);
    HostedOffline& offline = *process->asOffline();
    offline.startPass(0);
    int32_t count = 0;
    offline.getOutputRange(0, 512, count);
    EXPECT_EQ(count, 512);
    OfflineRender(*process, 2).block(ramp(512), 0, 512);
    offline.getOutputRange(0, 512, count);
    EXPECT_EQ(count, 512 + latency);
    offline.startPass(0);
    offline.getOutputRange(0, 512, count);
    EXPECT_EQ(count, 512);
}

// The flag given to render reaches the parameter only when idle runs, in both directions, so each
// change is checked after its own idle call.
TEST_F(RenderTest, TheHostsBypassIsThePluginsBypassFromTheNextIdle)
{
    auto process = makeInstance(EffectFormat::offline, stemFormatStereo, stemFormatStereo);
    OfflineRender pass(*process, 2);
    const std::vector<float> input = ramp(256);
    process->asOffline()->startPass(0);
    pass.block(input, 0, 128, true);
    // Not from the offline thread: the main thread's idle sets it.
    EXPECT_EQ(parameter(*process, "Bypass").getNormalized(), 0.0f);
    process->idle(0);
    EXPECT_EQ(parameter(*process, "Bypass").getNormalized(), 1.0f);
    pass.block(input, 128, 128, false);
    process->idle(0);
    EXPECT_EQ(parameter(*process, "Bypass").getNormalized(), 0.0f);
}

// A single null buffer is enough to stop the whole block: the other three connectors are valid,
// and render still answers 0.
TEST_F(RenderTest, AMissingConnectorBufferRendersNothing)
{
    auto process = makeInstance(EffectFormat::offline, stemFormatStereo, stemFormatStereo);
    HostedOffline& offline = *process->asOffline();
    std::vector<float> samples(64);
    offline.startPass(0);
    *offline.getInputConnector(0) = {samples.data(), 64};
    *offline.getInputConnector(1) = {nullptr, 64};
    *offline.getOutputConnector(0) = {samples.data(), 0};
    *offline.getOutputConnector(1) = {samples.data(), 0};
    EXPECT_EQ(offline.render(false), 0);
}

// The sizes mix single frames, odd lengths and a block of 1000, the full length of the buffers, so
// that a buffer growing on demand would be caught.
TEST_F(RenderTest, TheRealTimeRenderAllocatesNothingAndTakesNoLock)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    std::vector<float> left = ramp(1000), right = ramp(1000), outLeft(1000), outRight(1000);
    float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    // From the very first block: no buffer of the connection is left to free on the audio thread.
    AllocationCounter allocations;
    // Both counters are created after the instance and the vectors, so that setting these up isn't
    // counted.
    LockCounter locks;
    for (int32_t frames : {256, 1, 64, 1000, 255})
        process->asRealTime()->render(inputs, outputs, frames);
    EXPECT_EQ(allocations.getAllocations(), 0);
    EXPECT_EQ(allocations.getFrees(), 0);
    EXPECT_EQ(locks.getLocks(), 0);
}

// Backs up the test above, where a count of zero would prove nothing if the hook missed locks. One
// lock and one successful try_lock make 2; unlocking adds nothing.
TEST(LockHook, CountsTheLocksOfTheThread)
{
    std::mutex mutex;
    LockCounter locks;
    mutex.lock();
    mutex.unlock();
    EXPECT_TRUE(mutex.try_lock());
    mutex.unlock();
    EXPECT_EQ(locks.getLocks(), 2);
}

} // namespace
