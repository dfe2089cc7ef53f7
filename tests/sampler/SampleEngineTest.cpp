#include "plugin/audio/Engine.h"
#include "platform/Clock.h"
#include "sampler/SampleWav.h"
#include "tests/sampler/WavFixtures.h"

#include <gtest/gtest.h>

namespace
{

using namespace zevo;

// A sample read from a file is what an engine plays: its values, its play range, its share count.
TEST(SampleEngine, AnEnginePlaysAWavSampleAndGivesItBack)
{
    platform::ManualClock clock{1000.0};
    platform::setTimeSource(&clock);
    constexpr int32_t block = 8;
    std::vector<float> left(block), right(block);
    EngineEffect engine;
    engine.setBlockSize(block);
    IOPinConfig inputs{IOPin::stereo, 1}, outputs{IOPin::stereo, 1};
    outputs.getPin(0)->setChannelBuffer(1, left.data(), block);
    outputs.getPin(0)->setChannelBuffer(3, right.data(), block);

    SampleWav* sample = new SampleWav(nullptr);
    ASSERT_TRUE(test::loadBytes(*sample, test::fromHex(test::pythonUnsigned8)).isSuccess());
    engine.attachSample(sample, 0);
    EXPECT_EQ(sample->getRefCount(), 2);
    engine.render(inputs, outputs, block);
    EXPECT_EQ(std::vector<float>(left.begin(), left.begin() + 6),
              (std::vector<float>{-1.0f, 0.0f, 0.9921875f, -0.5f, 0.5f, -0.9921875f}));

    // The engine keeps its share after the caller gave up its own; the last release is the engine's.
    sample->release();
    engine.attachSample(nullptr, 0);
    engine.render(inputs, outputs, block);
    engine.idle();
    platform::setTimeSource(nullptr);
}

} // namespace
