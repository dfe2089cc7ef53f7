/*
 * Drives the engine block by block against a manual clock and checks the samples it writes, its
 * render timing and its hold on attached samples. An attached sample is picked up by the next
 * render, played into the output pin after its delay, and given back later by idle(). FakeSample
 * makes both sides visible: its values reveal which frame landed where, and its count shows who
 * still holds it. The fixture supplies pin, buffers and clock, and renderBlock() is the usual
 * step.
 */
#include "plugin/audio/Engine.h"

#include "platform/Clock.h"
#include "tests/support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{

using namespace zevo;

// A mono sample whose frame i holds i + 1, with the share count a sample has.
class FakeSample : public SampleSource
{
public:
    // Starting at 1 keeps every frame non-zero, so a 0 in the output can only mean that nothing
    // was played there.
    explicit FakeSample(int32_t frames) : data(frames) { std::iota(data.begin(), data.end(), 1.0f); }
    int32_t addRef() override { return ++count; }
    // Only counts and never deletes, so a test can still read the count after the engine has let
    // go.
    int32_t release() override { return --count; }
    float* getData() override { return data.data(); }
    int32_t getFrameCount() const override { return static_cast<int32_t>(data.size()); }
    int32_t getStart() const override { return 0; }
    int32_t getEnd() const override { return getFrameCount(); }

    int32_t count = 1; // the test's own reference
    std::vector<float> data;
};

// An engine rendering into a stereo output pin over silent host buffers of the block size.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The global time source points into this fixture, so TearDown has to reset it before the
        // clock is destroyed.
        platform::setTimeSource(&clock_);
        // Sets the size of the engine's work pin, which limits how many frames one render can
        // play.
        engine_.setBlockSize(block);
        left_.assign(block, 0.0f);
        right_.assign(block, 0.0f);
        outputs_.getPin(0)->setChannelBuffer(1, left_.data(), block);
        outputs_.getPin(0)->setChannelBuffer(3, right_.data(), block);
    }
    void TearDown() override { platform::setTimeSource(nullptr); }

    void renderBlock()
    {
        // Clears the last block first, so leftovers cannot pass for newly rendered samples.
        std::fill(left_.begin(), left_.end(), 0.0f);
        std::fill(right_.begin(), right_.end(), 0.0f);
        engine_.render(inputs_, outputs_, block);
        clock_.advance(0.005);
    }

    // Samples outlive the engine, which may still hold them when a test ends.
    FakeSample& makeSample(int32_t frames)
    {
        // The vector holds pointers, so the returned reference stays valid when later samples make
        // it grow.
        return *samples_.emplace_back(std::make_unique<FakeSample>(frames));
    }

    static constexpr int32_t block = 256;
    platform::ManualClock clock_{1000.0};
    // Declared before the engine: members are destroyed in reverse order, so the samples go after
    // it.
    std::vector<std::unique_ptr<FakeSample>> samples_;
    EngineEffect engine_;
    IOPinConfig inputs_{IOPin::stereo, 1};
    IOPinConfig outputs_{IOPin::stereo, 1};
    std::vector<float> left_, right_;
};

TEST_F(EngineTest, FreshEngineDefaults)
{
    const EngineEffect fresh;
    EXPECT_EQ(fresh.getSampleRate(), 44100);
    EXPECT_EQ(fresh.getBlockSize(), 0);
    EXPECT_EQ(fresh.getLatency(), 0);
    EXPECT_FALSE(fresh.isBypassed());
    EXPECT_FALSE(fresh.isRendering());
    // This is the float 0.1 widened to double, hence the exact comparison.
    EXPECT_EQ(fresh.getRenderInterval(), 0.10000000149011612);

    // Its bus parent is the one it is made with (its module), through which it finds its parameters.
    Radio module;
    EngineEffect owned(&module);
    EXPECT_EQ(owned.getParent(), &module);
}

TEST_F(EngineTest, NotesBecomeMidiMessages)
{
    struct Probe : Radio
    {
        bool receive(Message& message) override
        {
            // Keeps the pointer carried by the message, so the comparison below proves that the
            // caller's own Note is passed on and not a copy.
            if (auto* midi = message.as<MidiMessage>())
                seen.push_back({midi->getId(), static_cast<Note*>(midi->getValue().getPointer())});
            return true;
        }
        std::vector<std::pair<int32_t, Note*>> seen;
    } probe;
    probe.tuneIn(&engine_);
    Note on, off, other;
    on.setMidi(144, 0, 60, 100, 0, 0, 0);
    off.setMidi(128, 0, 60, 0, 0, 0, 0);
    other.setMidi(176, 0, 60, 0, 0, 0, 0);
    for (const Note* note : {&on, &off, &other})
        engine_.midiIn(*note);
    // A note-on gets id 0; anything else gets 1, including status 176.
    EXPECT_EQ(probe.seen, (std::vector<std::pair<int32_t, Note*>>{{0, &on}, {1, &off}, {1, &other}}));
}

TEST_F(EngineTest, RenderIntervalIsSmoothedAndRestIsThreeIntervalsAway)
{
    EXPECT_FALSE(engine_.isRendering());
    engine_.render(inputs_, outputs_, block); // the first render starts the clock
    EXPECT_EQ(engine_.getRenderInterval(), 0.10000000149011612);
    EXPECT_TRUE(engine_.isRendering());

    const double smoothing = 0.10000000149011612;
    double expected = 0.10000000149011612;
    // Each render moves the interval a tenth of the way to the latest pause: 0.1 becomes 1.09
    // after 10 seconds, then 0.982 and 0.8848 after the two short pauses.
    for (double pause : {10.0, 0.01, 0.01})
    {
        clock_.advance(pause);
        engine_.render(inputs_, outputs_, block);
        expected += (pause - expected) * smoothing;
        EXPECT_NEAR(engine_.getRenderInterval(), expected, 1e-12) << pause;
    }
    // Three intervals are about 2.654 seconds. The first step stops at 99 percent of that, the
    // second reaches 101 percent.
    clock_.advance(3.0 * expected * 0.99);
    EXPECT_TRUE(engine_.isRendering());
    clock_.advance(3.0 * expected * 0.02);
    EXPECT_FALSE(engine_.isRendering());
}

TEST_F(EngineTest, ADelayedSampleStartsInTheBlockThatReachesItsDelay)
{
    FakeSample& sample = makeSample(2000);
    engine_.attachSample(&sample, 1000);
    EXPECT_EQ(sample.count, 2);
    // Three blocks cover 768 of the 1000 delay frames, so the sample begins at 1000 - 768 = 232 in
    // the fourth.
    for (int i = 0; i < 3; ++i)
    {
        renderBlock();
        EXPECT_EQ(std::count(left_.begin(), left_.end(), 0.0f), block) << "block " << i;
    }
    renderBlock();
    EXPECT_EQ(left_[231], 0.0f);
    EXPECT_EQ(left_[232], 1.0f);
    EXPECT_EQ(right_[232], 1.0f);
    // Frame 255 - 232 = 23 holds 24, and the next block carries on from 25 without a gap.
    EXPECT_EQ(left_[255], 24.0f);
    renderBlock();
    EXPECT_EQ(left_[0], 25.0f);
    EXPECT_EQ(right_[255], 280.0f);
}

TEST_F(EngineTest, PlaybackEndsWithTheRegionAndTheSampleIsLetGoOnTheMainThread)
{
    FakeSample& sample = makeSample(300);
    engine_.setSampleGain(0.5f);
    engine_.attachSample(&sample, SampleRegion(200, 300), 0);
    renderBlock();
    // Frame 200 holds 201, halved by the gain to 100.5. The last frame of the region, 299, holds
    // 300 and lands at index 99 as 150; the end is exclusive.
    EXPECT_EQ(left_[0], 100.5f);
    EXPECT_EQ(left_[99], 150.0f);
    EXPECT_EQ(left_[100], 0.0f);
    EXPECT_EQ(sample.count, 2); // held until the main thread collects it
    engine_.idle();
    EXPECT_EQ(sample.count, 1);
    renderBlock();
    EXPECT_EQ(std::count(left_.begin(), left_.end(), 0.0f), block);
}

TEST_F(EngineTest, RegionsStayWithinTheSamplesFrames)
{
    struct Case
    {
        SampleRegion region;
        int32_t sounding;
    };
    // The end is cut to the 100 frames, so 50 to 5000 plays 50. A start below zero moves to 0, so
    // -10 to 10 plays 10. A reversed or empty region plays nothing.
    for (const Case& c : {Case{{50, 5000}, 50}, Case{{80, 20}, 0}, Case{{-10, 10}, 10}, Case{{100, 100}, 0}})
    {
        FakeSample& sample = makeSample(100);
        engine_.attachSample(&sample, c.region, 0);
        renderBlock();
        EXPECT_EQ(block - std::count(left_.begin(), left_.end(), 0.0f), c.sounding)
            << c.region.start << ".." << c.region.end;
        // Letting go takes all three steps: attaching null requests it, the render takes the old
        // sample out of use, and idle() releases it.
        engine_.attachSample(nullptr, 0);
        renderBlock();
        engine_.idle();
        EXPECT_EQ(sample.count, 1);
    }
}

TEST_F(EngineTest, AttachingAgainReplacesTheSample)
{
    FakeSample& first = makeSample(1000);
    FakeSample& second = makeSample(1000);
    FakeSample& third = makeSample(1000);
    engine_.attachSample(&first, 0);
    engine_.attachSample(&second, 0); // never reached the audio side
    // Replaced before any render saw it, the first sample is released right away, without waiting
    // for idle().
    EXPECT_EQ(first.count, 1);
    renderBlock();
    EXPECT_EQ(left_[0], 1.0f);
    engine_.attachSample(&third, SampleRegion(500, 1000), 0);
    // The second sample is already playing, so this render switches to the third, whose region
    // starts at frame 500 with the value 501.
    renderBlock();
    EXPECT_EQ(left_[0], 501.0f);
    engine_.idle();
    EXPECT_EQ(second.count, 1);
    // The third is still attached, so the engine keeps its reference.
    EXPECT_EQ(third.count, 2);
}

TEST_F(EngineTest, ABlockLargerThanTheWorkPinPlaysWhatFits)
{
    FakeSample& sample = makeSample(1000);
    EngineEffect small;
    small.setBlockSize(64); // its work pin holds 64
    small.attachSample(&sample, 0);
    // Asks for 256 frames although the work pin has room for 64; the rest of the output must stay
    // untouched.
    small.render(inputs_, outputs_, block);
    EXPECT_EQ(left_[63], 64.0f);
    EXPECT_EQ(left_[64], 0.0f);
}

} // namespace
