// processReplacing of the limiter core on stereo blocks of 512 frames; "frame" is the time of one
// stereo frame.
#include "limiter/core/Q47Core.h"
#include "limiter/core/Q47Parameters.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

constexpr size_t blockFrames = 512;
// Long enough that neither the branch predictor nor the window sees the signal repeat soon.
constexpr size_t signalFrames = 1 << 16;

struct Signal
{
    std::vector<float> left;
    std::vector<float> right;
};

// Uniform noise 12 dB over the default program's threshold (−28.5 dB).
Signal hotNoise()
{
    const float amplitude = static_cast<float>(std::pow(10.0, (-28.5 + 12.0) / 20.0));
    std::mt19937 random(1);
    std::uniform_real_distribution<float> sample(-amplitude, amplitude);
    Signal s{std::vector<float>(signalFrames), std::vector<float>(signalFrames)};
    for (size_t i = 0; i < signalFrames; ++i)
    {
        s.left[i] = sample(random);
        s.right[i] = sample(random);
    }
    return s;
}

// Every sample smaller than the last: the maximum leaves the window on every push.
Signal decayingTail()
{
    Signal s{std::vector<float>(signalFrames), std::vector<float>(signalFrames)};
    double level = 1.0;
    for (size_t i = 0; i < signalFrames; ++i)
    {
        s.left[i] = static_cast<float>(level);
        s.right[i] = static_cast<float>(-0.9 * level);
        level *= 1.0 - 1e-5;
    }
    return s;
}

void run(benchmark::State& state, const Signal& signal, float sampleRate, float lookAhead)
{
    zevo::Q47Core core(sampleRate);
    if (lookAhead >= 0.0f)
    {
        core.setParameter(zevo::Q47Parameter::lookAhead, lookAhead);
    }
    std::vector<float> outL(blockFrames), outR(blockFrames);
    float* outputs[2] = {outL.data(), outR.data()};
    size_t first = 0;
    for (auto _ : state)
    {
        const float* inputs[2] = {signal.left.data() + first, signal.right.data() + first};
        core.processReplacing(inputs, outputs, static_cast<int32_t>(blockFrames));
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
        first = (first + blockFrames) % signalFrames;
    }
    state.counters["frame"] =
        benchmark::Counter(static_cast<double>(blockFrames),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * blockFrames));
}

void hotNoiseDefaultProgram(benchmark::State& state)
{
    static const Signal signal = hotNoise();
    run(state, signal, static_cast<float>(state.range(0)), -1.0f);
}

void decayingTailLongestLookAhead(benchmark::State& state)
{
    static const Signal signal = decayingTail();
    run(state, signal, static_cast<float>(state.range(0)), 1.0f);
}

} // namespace

// Without a warm-up the first case runs on a cold core and reads about a third slower.
BENCHMARK(hotNoiseDefaultProgram)->Arg(48000)->Arg(192000)->MinWarmUpTime(0.2);
BENCHMARK(decayingTailLongestLookAhead)->Arg(48000)->Arg(192000)->MinWarmUpTime(0.2);
