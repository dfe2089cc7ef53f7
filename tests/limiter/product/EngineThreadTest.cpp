// The engine renders on one thread while another changes programs, parameters, Compare and the block
// size: run under ThreadSanitizer, nothing the two share may race.
#include "limiter/product/Engine.h"

#include "tests/limiter/product/EngineFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

using namespace zevo;
using test::EngineModule;
using test::HostBuffers;
using Vantrel::Limiter::Engine;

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
    bool finite = true;
    std::thread audio([&] {
        HostBuffers host(2, 2, 2048);
        for (int32_t b = 0; !done.load() || b < 200; ++b)
        {
            const int32_t n = b % 5 == 4 ? 2048 : frames;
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
        module.setBool("Compare", i % 3 == 0);
        module.setBool("Link", i % 4 == 0);
        module.setBool("Bypass", i % 7 == 0);
        // A program change: the engines reset and publish the core's values.
        engine.reset();
        engine.prepare();
        engine.setBlockSize(i % 2 == 0 ? 128 : 1024 + 16 * i);
        engine.idle();
        // Let the audio side run between the changes.
        const int32_t seen = blocks.load();
        while (blocks.load() < seen + 2)
            std::this_thread::yield();
    }
    done.store(true);
    audio.join();
    EXPECT_TRUE(finite);
    EXPECT_GE(engine.getBlockRoom(), 1024 + 16 * 299);
}

} // namespace
