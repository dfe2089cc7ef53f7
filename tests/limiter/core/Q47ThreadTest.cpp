#include "limiter/core/Q47Core.h"
#include "limiter/core/Q47Status.h"

#include "LimiterSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace zevo
{
namespace
{

// Parameters and programs change on one thread while another processes: every field the change
// writes is picked up by the next frames without a data race (run under the thread sanitizer).
TEST(Q47Thread, ParametersChangeWhileBlocksRun)
{
    Q47Core core(48000.0f);
    const limitertest::Stereo in = limitertest::noise(256, 2.0f, 3);
    std::atomic<bool> done{false};
    std::atomic<int32_t> failures{0};

    std::thread audio(
        [&]
        {
            limitertest::Stereo out(in.frames());
            for (int block = 0; block < 3000; ++block)
            {
                if (limitertest::render(core, in, out, 0, in.frames(), in.frames()) != Q47Status::success)
                {
                    failures.fetch_add(1);
                }
                for (size_t i = 0; i < out.frames(); ++i)
                {
                    if (!std::isfinite(out.left[i]) || !std::isfinite(out.right[i]))
                    {
                        failures.fetch_add(1);
                    }
                }
            }
            done.store(true);
        });

    int32_t step = 0;
    float meter = 0.0f;
    while (!done.load())
    {
        const int32_t index = step % Q47Core::parameterCount;
        core.setParameter(index, static_cast<float>((step * 37) % 101) / 100.0f);
        if (step % 50 == 0)
        {
            core.setProgram(step / 50 % 3);
        }
        core.getMeter(step % 8, &meter);
        core.getLatency();
        core.isProcessing();
        ++step;
    }
    audio.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
} // namespace zevo
