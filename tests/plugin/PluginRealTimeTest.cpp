/*
 * Holds rendering to real-time rules: a block must be processed without allocating or freeing
 * memory, both alone and while another thread changes parameters, meters and modules. Each test
 * renders one block before it measures, which keeps first-call work out of the counters. In the
 * threaded test the main thread clears a flag and joins the audio thread before it reads the
 * results.
 */
#include "plugin/Plugin.h"

#include "documents/ParameterValue.h"
#include "tests/plugin/PluginFixtures.h"
#include "tests/support/AllocationHook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

using namespace zevo;
using namespace zevo::test;

class CountingMeter : public ActivityMeter
{
public:
    // Relaxed order is enough because these are plain tallies; no other data is published through
    // them.
    void begin() override { begins.fetch_add(1, std::memory_order_relaxed); }
    void end() override { ends.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<int64_t> begins{0}, ends{0};
};

using Block = StereoBlock;

using PluginRealTime = PluginTest;

TEST_F(PluginRealTime, ProcessAndMeasurementAllocateNothing)
{
    info_.modules = 2;
    TestPlugin* plugin = createPlugin();
    plugin->setBlockSize(512);
    CountingMeter meter;
    plugin->setCPUMeter(Plugin::meterEngine, &meter);
    Block block(512, 0.25f);
    block.render(*plugin);
    {
        const AllocationCounter counter;
        for (int i = 0; i < 100; ++i)
            block.render(*plugin);
        EXPECT_EQ(counter.getAllocations(), 0);
        EXPECT_EQ(counter.getFrees(), 0);
    }
    // One block before the measurement and a hundred within it make 101.
    EXPECT_EQ(meter.begins.load(), 101);
    EXPECT_EQ(dynamic_cast<TestEngine&>(*plugin->getModule(1)->getEngine()).renders.load(), 101);
    plugin->removeCPUMeter(Plugin::meterEngine);
}

// The audio thread renders while the main thread changes parameters, registers and removes meters
// and turns modules on and off; the audio side takes its values through atomics and never allocates.
TEST_F(PluginRealTime, MainThreadChangesReachTheAudioThreadWithoutLocks)
{
    info_.modules = 2;
    TestPlugin* plugin = createPlugin();
    plugin->setBlockSize(64);
    Block block(64, 0.25f);
    block.render(*plugin);
    std::atomic<bool> running{true};
    std::atomic<int64_t> audioAllocations{0};
    std::atomic<int64_t> blocks{0};
    std::thread audio(
        [&]
        {
            const AllocationCounter counter;
            while (running.load())
            {
                block.render(*plugin);
                blocks.fetch_add(1);
            }
            audioAllocations = counter.getAllocations() + counter.getFrees();
        });
    auto& gain = valueOf<float>(*plugin, "Gain");
    CountingMeter meters[2];
    // Goes on until both goals are met, 400 rounds of changes and 200 rendered blocks, so a late
    // start of the audio thread cannot leave the changes without rendering beside them.
    for (int i = 0; i < 400 || blocks.load() < 200; ++i)
    {
        gain.setValue(float(i % 13) - 6.0f, ParameterMessage::originEditor);
        plugin->setCPUMeter(Plugin::meterEngine, &meters[i % 2]);
        if (i % 3 == 0)
            plugin->removeCPUMeter(Plugin::meterEngine);
        plugin->getModule(i % 2)->setEnabled(i % 5 != 0);
        std::this_thread::yield();
    }
    running = false;
    audio.join();
    // The meters are locals, so the plug-in must let go of them before the test returns.
    plugin->removeCPUMeter(Plugin::meterEngine);
    EXPECT_EQ(audioAllocations.load(), 0);
    EXPECT_GE(blocks.load(), 200);

    // The last gain reached the engine: module A adds 2^(gain / 6) times the input.
    plugin->setModulesEnabled(true);
    gain.setValue(6.0f, ParameterMessage::originEditor);
    Block last(64, 0.25f);
    // With the second module off, only the first contributes: 2^(6 / 6) = 2 times the input of
    // 0.25 gives 0.5.
    plugin->getModule(1)->setEnabled(false);
    last.render(*plugin);
    EXPECT_FLOAT_EQ(last.config.getOutputs().getChannel(0)->getData()[0], 0.25f * 2.0f);
}

} // namespace
