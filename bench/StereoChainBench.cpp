// The product's stereo chain at 48 kHz: per channel a saturator and an input peak meter, the stereo
// limiter, per channel an output peak meter, an attenuation meter and a compare gainer whose gain is
// set anew every block. "frame" is the time of one stereo frame.
#include "limiter/effect/Q47.h"
#include "plugin/audio/Gainer.h"
#include "plugin/audio/SampleRateSource.h"
#include "plugin/audio/Saturator.h"
#include "plugin/audio/VUMeter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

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

} // namespace

// Warmed up, so the first case does not run on a cold core.
BENCHMARK(stereoChain)->Arg(64)->Arg(512)->MinWarmUpTime(0.2);
