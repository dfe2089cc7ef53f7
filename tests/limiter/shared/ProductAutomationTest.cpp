/*
 * Stresses one process from two threads at once, first in real-time format and then offline. An
 * audio thread renders 300 blocks while the main thread keeps changing and reading the process
 * until an atomic flag says the rendering is over. The sound is not compared; the test is about
 * both threads getting through together.
 */
#include "tests/limiter/shared/ProductFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

namespace
{

using namespace zevo;
using namespace zevo::test;
using platform::EffectFormat;

using ProductAutomationTest = ProductTest;

// The host's main thread automates every parameter it may, reads the host values, the latency and the
// state, and changes presets while the audio thread renders.
TEST_F(ProductAutomationTest, AutomationFromTheMainThreadWhileTheAudioThreadRenders)
{
    for (EffectFormat format : {EffectFormat::realTime, EffectFormat::offline})
    {
        auto process = makeInstance(format, 48000);
        ASSERT_NE(process, nullptr);
        int16_t count = 0;
        process->getControlCount(count);
        // The host starts a pass on its main thread.
        if (format == EffectFormat::offline)
            process->asOffline()->startPass(0);
        std::atomic<bool> done{false};
        // Captures by reference, which holds because the thread is joined before the process and
        // the flag go out of scope. The audio buffers are its own.
        std::thread audio([&] {
            Stereo input = drumSignal(48000, 512);
            Stereo output(2, std::vector<float>(512));
            float* inputs[] = {input[0].data(), input[1].data()};
            float* outputs[] = {output[0].data(), output[1].data()};
            for (int block = 0; block < 300; ++block)
            {
                if (format == EffectFormat::realTime)
                {
                    process->asRealTime()->render(inputs, outputs, 512);
                    continue;
                }
                for (int32_t c = 0; c < 2; ++c)
                {
                    *process->asOffline()->getInputConnector(c) = {inputs[c], 512};
                    *process->asOffline()->getOutputConnector(c) = {outputs[c], 0};
                }
                // The argument is true for blocks 50, 150 and 250.
                process->asOffline()->render(block % 100 == 50);
            }
            done.store(true);
        });
        for (int64_t step = 0; !done.load(); ++step)
        {
            // Values are 256 even steps over the int32 range, computed in 64 bits to avoid
            // overflow. Step 0 with control 1 gives INT32_MIN + 101 * 2^24 = -452984832.
            for (int32_t id = 1; id <= count; ++id)
                if (process->getControl(id)->isAutomatable())
                    process->updateControlValue(id, int32_t(int64_t(INT32_MIN) + ((step * 37 + id * 101) % 256) * (int64_t(1) << 24)));
            // Programs 0 to 3 take turns: step 0 selects 0, step 50 selects 1, step 200 selects 0
            // again.
            if (step % 50 == 0)
                process->selectProgram(int32_t(step / 50 % 4));
            int32_t latency = 0;
            process->getLatency(latency);
            (void)saveState(*process);
            process->idle(0);
        }
        audio.join();
    }
}

} // namespace
