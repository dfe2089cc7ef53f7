// The engine renders on one thread while another changes programs, parameters, Compare and the block
// size: run under ThreadSanitizer, nothing the two share may race.
#include "limiter/product/Engine.h"

#include "foundation/System.h"
#include "limiter/product/Plugin.h"
#include "limiter/product/PluginInfo.h"
#include "plugin/PluginInfo.h"
#include "plugin/Module.h"
#include "tests/limiter/product/EngineFixtures.h"
#include "tests/support/HostFixtures.h"
#include "tests/support/MissionFixtures.h"
#include "tests/support/UserPreferencesFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

using namespace zevo;
using test::EngineModule;
using test::HostBuffers;
using Vantrel::Limiter::Engine;

// This thread plays the host and the editor while the other renders. The two meet in the engine
// and in two atomics, the stop flag and the block count.
TEST(ProductEngineThreads, ProgramsParametersAndCompareChangeWhileBlocksRun)
{
    EngineModule module;
    Engine engine(&module);
    engine.init();
    engine.setBlockSize(256);

    constexpr int32_t frames = 256;
    const test::DrumSignal signal = test::drums(48000, frames * 16, -1.0f);
    std::atomic<bool> done{false};
    std::atomic<int32_t> blocks{0};
    // No atomic is needed: the audio thread alone touches this while it runs, and the final check
    // reads it after join.
    bool finite = true;
    std::thread audio([&] {
        HostBuffers host(2, 2, 2048);
        // Runs until told to stop, but at least 200 blocks, even if the changes finish sooner.
        for (int32_t b = 0; !done.load() || b < 200; ++b)
        {
            // Every fifth block is 2048 frames, eight times the size first announced, so overlong
            // blocks mix with ordinary ones while the room changes.
            const int32_t n = b % 5 == 4 ? 2048 : frames;
            // The start is at most 7 * 256 = 1792, so the longest load ends at 3840, within the
            // signal's 4096 frames.
            host.load(signal.left, signal.right, size_t(b % 8) * frames, std::min(n, frames * 8));
            host.render(engine, n);
            finite = finite && test::peakOf(host.output(0)) < 10.0f && test::peakOf(host.output(1)) < 10.0f;
            blocks.fetch_add(1);
        }
    });

    for (int32_t i = 0; i < 300; ++i)
    {
        const float x = float(i % 10) / 10.0f;
        module.setNormalized("Threshold", 0.5f + 0.5f * x);
        module.setNormalized("Drive", x);
        module.setNormalized("LookAhead", x);
        // The periods 3, 4 and 7 share no factor, so the 300 rounds pass through all combinations
        // of the three switches, repeating after 84.
        module.setBool("Compare", i % 3 == 0);
        module.setBool("Link", i % 4 == 0);
        module.setBool("Bypass", i % 7 == 0);
        // A program change: the engines reset and publish the core's values.
        engine.reset();
        engine.prepare();
        // Alternates a small size with a growing large one. The last round, 299, asks for 1024 +
        // 16 * 299 = 5808 frames.
        engine.setBlockSize(i % 2 == 0 ? 128 : 1024 + 16 * i);
        engine.idle();
        // Let the audio side run between the changes.
        const int32_t seen = blocks.load();
        // Two blocks, because the first to finish may have begun before the changes; the second
        // surely began after them.
        while (blocks.load() < seen + 2)
            std::this_thread::yield();
    }
    done.store(true);
    audio.join();
    EXPECT_TRUE(finite);
    // The room must hold the largest size asked for, although every other round asked for 128.
    EXPECT_GE(engine.getBlockRoom(), 1024 + 16 * 299);
}

// Adds nothing to the preferences fixture but a suite name of its own.
class ProductPluginThreads : public test::UserPreferencesTest
{
};

TEST_F(ProductPluginThreads, PresetsChangeWhileThePluginRenders)
{
    const std::string folder = test::productResources();
    test::readInstallationFrom(folder);
    const test::InstalledDescription description;
    // Makes sure that the product's own plug-in description is in use before it is initialised and
    // the instance is created.
    ASSERT_NE(dynamic_cast<Vantrel::Limiter::PluginInfo*>(getPluginInfo()), nullptr);
    getPluginInfo()->init();
    test::StandInHost host(2, 2);
    std::unique_ptr<Plugin> plugin(Plugin::createInstance(&host, 0));
    ASSERT_NE(plugin, nullptr);
    plugin->setBlockSize(256);
    auto* tree = dynamic_cast<Settings*>(plugin->getSettings());

    const test::DrumSignal signal = test::drums(48000, 256 * 8, -1.0f);
    std::atomic<bool> done{false};
    std::atomic<int32_t> blocks{0};
    bool finite = true;
    std::thread audio([&] {
        HostBuffers buffers(2, 2, 256);
        // Keeps rendering until the presets are through, for at least 100 blocks. The start cycles
        // over the eight blocks of the signal.
        for (int32_t b = 0; !done.load() || b < 100; ++b)
        {
            buffers.load(signal.left, signal.right, size_t(b % 8) * 256, 256);
            plugin->process(buffers.inputs(), buffers.outputs(), 256);
            finite = finite && test::peakOf(buffers.output(0)) < 10.0f;
            blocks.fetch_add(1);
        }
    });
    for (int32_t i = 0; i < 120; ++i)
    {
        // Wraps around the program count, so the index stays valid however many presets there are.
        plugin->programChanged(i % plugin->getCount());
        tree->findParameter("Compare", 0)->setNormalized(i % 2 ? 1.0f : 0.0f, ParameterMessage::originHost);
        // Set after the program change, which may itself write the threshold. Compare comes as
        // from the host and this one as from the editor, so both origins are used.
        tree->findParameter("Threshold", 0)->setNormalized(float(i % 7) / 7.0f, ParameterMessage::originEditor);
        const int32_t seen = blocks.load();
        while (blocks.load() < seen + 1)
            std::this_thread::yield();
    }
    done.store(true);
    // The audio thread calls into the plug-in, so it must have ended before the plug-in is
    // destroyed below.
    audio.join();
    EXPECT_TRUE(finite);
    plugin.reset();
    // Cleared last, once the plug-in is gone, so that the installation set up for this test does
    // not reach later ones.
    System::setInstallationValueReader(nullptr);
}

} // namespace
