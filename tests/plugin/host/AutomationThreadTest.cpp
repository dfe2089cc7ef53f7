/*
 * Runs a plug-in instance from two threads at once, in the real-time and the offline format. One
 * thread renders a fixed number of blocks while the main thread changes and reads controls until
 * an atomic flag tells it that rendering has ended. The values heard are not checked; the test
 * provides the overlap in which a crash or a data race can show.
 */
#include "plugin/host/PTProcess.h"

#include "foundation/FourCC.h"
#include "tests/plugin/host/BindingFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;
using platform::EffectFormat;
using platform::stemFormatStereo;

using AutomationThreadTest = BindingTest;

// The host's main thread automates, reads the values and the state while its audio thread renders.
TEST_F(AutomationThreadTest, AutomationWhileTheAudioThreadRenders)
{
    for (EffectFormat format : {EffectFormat::realTime, EffectFormat::offline})
    {
        auto process = makeInstance(format, stemFormatStereo, stemFormatStereo);
        ASSERT_NE(process, nullptr);
        // Control numbers are one above the parameter index.
        const int32_t gain = parameter(*process, "Gain").getIndex() + 1;
        const int32_t bypass = process->getMasterBypassControl();
        // The host starts a pass on its main thread.
        if (format == EffectFormat::offline)
            process->asOffline()->startPass(0);
        std::atomic<bool> done{false};
        // The thread uses the instance and the flag by reference, so both must outlive it; the
        // join below sees to that.
        std::thread audio([&] {
            std::vector<float> left(256, 0.5f), right(256, -0.5f), outLeft(256), outRight(256);
            float* inputs[] = {left.data(), right.data()};
            float* outputs[] = {outLeft.data(), outRight.data()};
            for (int32_t block = 0; block < 400; ++block)
            {
                if (format == EffectFormat::realTime)
                {
                    process->asRealTime()->render(inputs, outputs, 256);
                    continue;
                }
                // The connectors are filled anew for each block: the input with its 256 samples,
                // the output with a length of 0 before rendering.
                for (int32_t c = 0; c < 2; ++c)
                {
                    *process->asOffline()->getInputConnector(c) = {inputs[c], 256};
                    *process->asOffline()->getOutputConnector(c) = {outputs[c], 0};
                }
                // The argument is true for blocks 0, 50, 100 and so on, eight times in the 400.
                process->asOffline()->render(block % 50 == 0);
            }
            done.store(true);
        });
        int32_t count = 0;
        for (int64_t step = 0; !done.load(); ++step)
        {
            // 256 steps of 2^24 sweep the whole int32 range, from INT32_MIN to 2130706432, and
            // start over. The sum is formed in 64 bits because the offset alone exceeds int32 from
            // step 128 on.
            const auto value = int32_t(int64_t(INT32_MIN) + (step % 256) * (int64_t(1) << 24));
            process->updateControlValue(gain, value);
            // Bypass is on for the positive part of the sweep, so it switches on and off once in
            // every 256 steps.
            process->updateControlValue(bypass, value > 0 ? INT32_MAX : INT32_MIN);
            (void)process->getControl(gain)->getValue();
            process->getChangeCount(count);
            int32_t latency = 0;
            process->getLatency(latency);
            process->idle(0);
        }
        // Joined before the instance is released at the end of the loop body; destroying a thread
        // that is still joinable would end the program.
        audio.join();
        EXPECT_GT(count, 0);
    }
}

} // namespace
