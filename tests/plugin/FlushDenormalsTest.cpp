/*
 * Checks that a FlushDenormals object makes its thread treat denormal floats as zero while it
 * lives, and that effect and engine processing do the same for the length of a call. Everything
 * works on the SSE control register, which belongs to the running thread, so the tests build only
 * where SSE is available. ThreadModes puts the thread into a chosen starting state, the probes
 * record the state from inside a callback, and the register is read again afterwards to see that
 * the caller's state came back.
 */
#include "plugin/audio/Effect.h"
#include "plugin/audio/Engine.h"
#include "plugin/audio/FlushDenormals.h"

#include "tests/support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>

namespace
{

using namespace zevo;

// Bits of the SSE control register: this one turns denormal results into zero, the next one reads
// denormal operands as zero.
constexpr uint32_t flushToZero = 0x8000;
constexpr uint32_t denormalsAreZero = 0x0040;
constexpr uint32_t modes = flushToZero | denormalsAreZero;

// Runs with the thread's two modes set as given, and gives the thread's register back afterwards.
class ThreadModes
{
public:
    explicit ThreadModes(uint32_t set) : saved_(_mm_getcsr()) { _mm_setcsr((saved_ & ~modes) | set); }
    ~ThreadModes() { _mm_setcsr(saved_); }
    static uint32_t now() { return _mm_getcsr() & modes; }

private:
    uint32_t saved_;
};

TEST(FlushDenormals, SetsBothModesForItsLifeAndGivesTheCallersBack)
{
    for (const uint32_t caller : {0u, flushToZero, denormalsAreZero, modes})
    {
        SCOPED_TRACE(caller);
        const ThreadModes thread(caller);
        // Volatile keeps the compiler from working out the products itself, where the register
        // would have no say. 1e-40 lies below FLT_MIN, about 1.18e-38, so it is denormal.
        volatile float denormal = 1e-40f;
        volatile float smallest = FLT_MIN;
        volatile float zero = 0.0f;
        {
            const FlushDenormals flush;
            EXPECT_TRUE(FlushDenormals::isActive());
            EXPECT_EQ(denormal * 1.0f, 0.0f);      // read as zero
            EXPECT_EQ(smallest * 0.5f, 0.0f);      // flushed
            {
                const FlushDenormals inner;
            }
            EXPECT_TRUE(FlushDenormals::isActive()); // the inner one found them set and left them
            // Clears the six sticky exception flags, so that the flag found after the scope can
            // come from the division alone.
            _mm_setcsr(_mm_getcsr() & ~0x3Fu);
            volatile float infinite = 1.0f / zero;   // raises the division-by-zero flag
            (void)infinite;
        }
        EXPECT_EQ(ThreadModes::now(), caller);
        EXPECT_NE(_mm_getcsr() & 0x4u, 0u); // flags raised meanwhile stay raised
        // One mode alone does not count as active.
        EXPECT_EQ(FlushDenormals::isActive(), caller == modes);
    }
}

// Notes whether the thread flushed denormals while it ran.
class ProbeEffect : public Effect
{
public:
    using Effect::process;
    int32_t process(const Channel&, Channel&) override
    {
        flushed.push_back(FlushDenormals::isActive());
        return 0;
    }
    std::vector<bool> flushed;
};

struct ProbeSample : SampleSource
{
    int32_t addRef() override { return ++count; }
    int32_t release() override { return --count; }
    float* getData() override
    {
        flushed.push_back(FlushDenormals::isActive());
        return data.data();
    }
    int32_t getFrameCount() const override { return static_cast<int32_t>(data.size()); }
    int32_t getStart() const override { return 0; }
    int32_t getEnd() const override { return getFrameCount(); }

    std::vector<float> data = std::vector<float>(4096, 0.25f);
    std::atomic<int32_t> count{1};
    std::vector<bool> flushed;
};

TEST(FlushDenormals, TheFrameworksRealTimeEntryPointsFlushForTheirDuration)
{
    for (const uint32_t caller : {0u, modes})
    {
        SCOPED_TRACE(caller);
        const ThreadModes thread(caller);

        ProbeEffect effect;
        IOPinStereo input, output;
        test::fill(input, 64, 0.5f);
        test::fill(output, 64, 0.0f);
        effect.process(input, output);
        effect.processInPlace(input);
        // Two calls on a stereo pin, with one entry for each channel.
        EXPECT_EQ(effect.flushed, std::vector<bool>(4, true));
        EXPECT_EQ(ThreadModes::now(), caller);

        ProbeSample sample;
        EngineEffect engine;
        engine.setBlockSize(64);
        engine.attachSample(&sample, 0);
        IOPinConfig inputs{IOPin::stereo, 1};
        IOPinConfig outputs{IOPin::stereo, 1};
        test::fill(*outputs.getPin(0), 64, 0.0f);
        engine.render(inputs, outputs, 64);
        EXPECT_EQ(sample.flushed, std::vector<bool>{true});
        EXPECT_EQ(ThreadModes::now(), caller);
        // The sample lives on the stack, so it is detached before it goes out of scope.
        engine.attachSample(nullptr, 0);
        engine.render(inputs, outputs, 64);
        engine.idle();
    }
}

} // namespace
#endif
