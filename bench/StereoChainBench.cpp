// The product's stereo chain at 48 kHz: per channel a saturator and an input peak meter, the stereo
// limiter, per channel an output peak meter, an attenuation meter and a compare gainer whose gain is
// set anew every block; and the limiter effect alone on input full of denormals. "frame" is the time
// of one stereo frame.
#include "limiter/effect/Q47.h"
#include "plugin/audio/Gainer.h"
#include "plugin/audio/SampleRateSource.h"
#include "plugin/audio/Saturator.h"
#include "plugin/audio/VUMeter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{

using namespace zevo;

constexpr int32_t rate = 48000;
constexpr size_t signalFrames = 1 << 16;

class Plugin48k : public Radio, public SampleRateSource
{
public:
    Radio* getPlugin() override { return this; }
    int32_t getSampleRate() const override { return rate; }
};

class Chain
{
public:
    explicit Chain(int32_t block)
        : module(&plugin), limiter(&module), workL(block), workR(block), outL(block), outR(block)
    {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
        left.resize(signalFrames);
        right.resize(signalFrames);
        for (size_t i = 0; i < signalFrames; ++i)
        {
            left[i] = sample(random);
            right[i] = sample(random);
        }
        work.setChannelBuffer(1, workL.data(), block);
        work.setChannelBuffer(3, workR.data(), block);
        output.setChannelBuffer(1, outL.data(), block);
        output.setChannelBuffer(3, outR.data(), block);
        for (int c = 0; c < 2; ++c)
        {
            saturators[c].setAmount(0.5f);
            attenuation[c].setMode(4);
        }
    }

    void render(size_t first, int32_t block)
    {
        input.setChannelBuffer(1, left.data() + first, block);
        input.setChannelBuffer(3, right.data() + first, block);
        input.setLength(block);
        for (int c = 0; c < 2; ++c)
        {
            saturators[c].process(*input.getChannel(c), *work.getChannel(c));
            inputMeters[c].processInPlace(*work.getChannel(c));
        }
        limiter.processStereo(work);
        for (int c = 0; c < 2; ++c)
        {
            outputMeters[c].processInPlace(*work.getChannel(c));
            attenuation[c].update(limiter.getMeter(4 + c));
            gainers[c].setGain(0.8f + 0.001f * float(first % 7));
            gainers[c].process(*work.getChannel(c), *output.getChannel(c));
        }
    }

    Plugin48k plugin;
    Radio module;
    Q47 limiter;
    Saturator saturators[2];
    VUMeterPeak inputMeters[2], outputMeters[2], attenuation[2];
    Gainer gainers[2];
    std::vector<float> left, right, workL, workR, outL, outR;
    IOPinStereo input, work, output;
};

void stereoChain(benchmark::State& state)
{
    const int32_t block = static_cast<int32_t>(state.range(0));
    Chain chain(block);
    size_t first = 0;
    for (auto _ : state)
    {
        chain.render(first, block);
        benchmark::DoNotOptimize(chain.outL.data());
        benchmark::DoNotOptimize(chain.outR.data());
        benchmark::ClobberMemory();
        first = (first + static_cast<size_t>(block)) % signalFrames;
    }
    state.counters["frame"] =
        benchmark::Counter(static_cast<double>(block),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * block);
}

#if defined(__SSE__)
// The limiter effect alone on blocks of 512 frames of the chain's noise, with every other sample a
// denormal (1) or 0 (0), on a thread whose flush modes are off: the effect flushes them for its
// duration, so the denormals cost nothing more.
void limiterEffectOnDenormals(benchmark::State& state)
{
    constexpr int32_t block = 512;
    Chain chain(block);
    const float tiny = state.range(0) != 0 ? 1e-39f : 0.0f;
    for (size_t i = 0; i < signalFrames; i += 2)
    {
        chain.left[i] = std::copysign(tiny, chain.left[i]);
        chain.right[i] = std::copysign(tiny, chain.right[i]);
    }
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(saved & ~0x8040u); // flush to zero and denormals are zero off
    size_t first = 0;
    for (auto _ : state)
    {
        std::copy_n(chain.left.begin() + static_cast<std::ptrdiff_t>(first), block, chain.workL.begin());
        std::copy_n(chain.right.begin() + static_cast<std::ptrdiff_t>(first), block, chain.workR.begin());
        chain.work.setLength(block);
        chain.limiter.processStereo(chain.work);
        benchmark::DoNotOptimize(chain.workL.data());
        benchmark::ClobberMemory();
        first = (first + block) % signalFrames;
    }
    _mm_setcsr(saved);
    state.counters["frame"] =
        benchmark::Counter(static_cast<double>(block),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * block);
}
#endif

} // namespace

// Warmed up, so the first case does not run on a cold core.
BENCHMARK(stereoChain)->Arg(64)->Arg(512)->MinWarmUpTime(0.2);
#if defined(__SSE__)
BENCHMARK(limiterEffectOnDenormals)->Arg(0)->Arg(1)->MinWarmUpTime(0.2);
#endif
