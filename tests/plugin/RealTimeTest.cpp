/*
 * Checks what the audio thread relies on: rendering takes and returns no memory, a setting made by
 * another thread is not lost, and results do not depend on how the processor treats denormals.
 * StereoPath chains the audio blocks over plain float buffers for the first and last test, while
 * the second runs one saturator against a writing thread. Callers pass rising start frames to
 * render, so the test signal runs on from block to block.
 */
#include "plugin/audio/Engine.h"
#include "plugin/audio/Gainer.h"
#include "plugin/audio/Saturator.h"
#include "plugin/audio/VUMeter.h"

#include "platform/Clock.h"
#include "tests/support/AllocationHook.h"
#include "tests/support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{

using namespace zevo;
using test::Channel;

// A stereo path of the framework's blocks over host-style buffers: saturators into work channels,
// peak meters, gainers into the outputs, then the engine's own render (timing and a playing sample).
class StereoPath
{
public:
    static constexpr int32_t block = 256;

    StereoPath() : input(2, std::vector<float>(block)), output(2, std::vector<float>(block)), sample(4096)
    {
        engine.setBlockSize(block);
        work.setBlockSize(block);
        for (int32_t c = 0; c < 2; ++c)
        {
            // The pins are attached once and use the vectors' memory from then on, so input and
            // output must not be resized later.
            inputPin.setChannelBuffer(c == 0 ? 1 : 3, input[c].data(), block);
            outputs.getPin(0)->setChannelBuffer(c == 0 ? 1 : 3, output[c].data(), block);
            saturators[c].setAmount(0.7f);
            gainers[c].setGain(0.5f);
        }
        for (size_t i = 0; i < sample.data.size(); ++i)
            sample.data[i] = 0.001f * std::sin(0.01f * float(i));
        engine.attachSample(&sample, 100);
    }

    // One block of a signal with a denormal every seventh sample, which starts at frame start.
    void render(int64_t start)
    {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < block; ++i)
            {
                const float t = float(start + i);
                // 1e-39 is below the smallest normal float, about 1.18e-38, so the product is a
                // denormal, or zero when the flush modes are on. Channel 0 peaks at 1.2, beyond
                // full scale, and channel 1 at 0.9.
                input[c][i] = (c ? 0.9f : 1.2f) * std::sin(0.05f * t) * (i % 7 == 0 ? 1e-39f : 1.0f);
            }
        inputPin.setLength(block);
        inputPin.killDenormals(); // the denormal samples would read differently under DAZ
        for (int32_t c = 0; c < 2; ++c)
        {
            // The saturator writes to the work channel and the meter reads it there, so the level
            // is that of the saturated signal before the gain.
            saturators[c].process(*inputPin.getChannel(c), *work.getChannel(c));
            meters[c].processInPlace(*work.getChannel(c));
            gainers[c].process(*work.getChannel(c), *outputs.getPin(0)->getChannel(c));
        }
        engine.render(inputs, outputs, block);
    }

    std::vector<std::vector<float>> input, output;
    IOPinStereo inputPin;
    IOPinStereo work;
    IOPinConfig inputs{IOPin::stereo, 1};
    IOPinConfig outputs{IOPin::stereo, 1};
    Saturator saturators[2];
    VUMeterPeak meters[2];
    Gainer gainers[2];
    // Counts references but deletes nothing, since it is a member of the path. The count starts at
    // 1 for the path itself, so 2 means that the engine holds it too.
    struct Sample : SampleSource
    {
        explicit Sample(size_t frames) : data(frames) {}
        int32_t addRef() override { return ++count; }
        int32_t release() override { return --count; }
        float* getData() override { return data.data(); }
        int32_t getFrameCount() const override { return int32_t(data.size()); }
        int32_t getStart() const override { return 0; }
        int32_t getEnd() const override { return getFrameCount(); }
        std::vector<float> data;
        std::atomic<int32_t> count{1};
    } sample;
    // Declared after the sample and so destroyed before it, because the engine may still hold a
    // reference.
    EngineEffect engine;
};

TEST(RealTime, TheAudioPathAllocatesAndFreesNothingAfterTheFirstBlock)
{
    {
        test::AllocationCounter probe; // the hook does see the thread's allocations
        std::vector<float> grown;
        // Growing an empty vector takes one allocation. Without this proof that the counter works,
        // the zeros below would say nothing.
        grown.resize(StereoPath::block);
        EXPECT_EQ(probe.getAllocations(), 1);
    }
    StereoPath path;
    path.render(0);
    int64_t allocations = 0, frees = 0;
    for (int64_t b = 1; b < 64; ++b)
    {
        // Settings change between blocks, as they would from the main thread.
        path.saturators[b % 2].setAmount(float(b % 5) * 0.2f);
        // Bypass is on for three blocks in nine, for example 9 to 11, and off from 12, so
        // switching both ways falls into the counted blocks.
        path.saturators[0].setFlags(Effect::bypassFlag, b % 9 < 3);
        path.gainers[1].setGain(float(b % 4) * 0.25f);
        if (b == 32)
            path.gainers[0].reset();
        // Created after the setters and gone at the end of the round, so it counts only the render
        // call.
        test::AllocationCounter counter;
        path.render(b * StereoPath::block);
        allocations += counter.getAllocations();
        frees += counter.getFrees();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(frees, 0);
    EXPECT_EQ(path.sample.count, 2); // played to its end and handed back, but released on the main thread
    path.engine.idle();
    EXPECT_EQ(path.sample.count, 1);
}

TEST(RealTime, NoLostSettingLeavesABypassedSaturatorRunning)
{
    Saturator saturator;
    std::atomic<bool> done{false};
    std::thread main(
        [&]
        {
            for (int i = 0; i < 20000; ++i)
            {
                saturator.setAmount(float(i % 10) * 0.1f);
                saturator.setFlags(Effect::bypassFlag, i % 3 == 0);
            }
            // The loop ends with i = 19999, and 19999 % 3 is 1, so bypass is off here. The next
            // two calls are a real change, and it is this last one that must not get lost.
            saturator.setAmount(0.9f);
            saturator.setFlags(Effect::bypassFlag, true);
            done = true;
        });
    Channel channel(64, nullptr);
    auto block = [&]
    {
        // Processing in place overwrites the samples, so each block starts from a known input
        // again.
        std::fill_n(channel.getData(), 64, 0.25f);
        channel.setLength(64);
        saturator.processInPlace(channel);
    };
    while (!done)
        block();
    // After the join no setting can arrive any more, so the ten blocks below only have to bring
    // the amount to its end value.
    main.join();
    for (int i = 0; i < 10; ++i)
        block();
    // Bypass has to win over the 0.9 set just before it: the amount arrives at exactly 0, where
    // samples pass unchanged.
    EXPECT_EQ(saturator.getAmountSmoother().getCurrent(), 0.0f);
    EXPECT_EQ(test::valid(channel), std::vector<float>(64, 0.25f));
}

#if defined(__SSE__)
TEST(RealTime, ResultsDoNotDependOnTheThreadsFlushModes)
{
    constexpr unsigned flushModes = 0x8040; // flush to zero, denormals are zero
    std::vector<std::vector<float>> results[2];
    std::vector<float> levels[2];
    // The control register belongs to the thread, so it is put back at the end, or later tests
    // would run in the changed mode.
    const unsigned saved = _mm_getcsr();
    for (int flushing = 0; flushing < 2; ++flushing)
    {
        platform::ManualClock clock(10.0); // the meters' ballistics run on the clock
        platform::setTimeSource(&clock);
        // The first run clears both bits and the second sets them, whatever the thread had before.
        // The path is built after this, so its sample data is computed in the same mode.
        _mm_setcsr(flushing ? (saved | flushModes) : (saved & ~flushModes));
        StereoPath path;
        for (int64_t b = 0; b < 40; ++b)
        {
            clock.advance(0.005);
            path.render(b * StereoPath::block);
            results[flushing].insert(results[flushing].end(), path.output.begin(), path.output.end());
        }
        levels[flushing] = {path.meters[0].getLevel(), path.meters[1].getPeak()};
    }
    _mm_setcsr(saved);
    // Each clock dies with its round, so the time source must not keep pointing to the last one.
    platform::setTimeSource(nullptr);
    // Compared without a tolerance: each run holds 80 vectors, 40 blocks of two channels.
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(levels[0], levels[1]);
}
#endif

} // namespace
