// The product's engine on stereo blocks at 48 kHz (saturators, meters, limiter, compare gain, as the
// host renders it) beside the limiter core alone on the same signal with the same settings. "frame"
// is the time of one stereo frame.
//
// limiterCore: Q47Core::processReplacing at the installed defaults.
// productEngine/0: the engine at the installed defaults (Drive 0, Compare off).
// productEngine/1: Drive 0.5 and Compare on.
// Both run with denormals flushed, as the host binding's renders run everything they call.
#include "documents/Settings.h"
#include "foundation/File.h"
#include "limiter/core/Q47Core.h"
#include "limiter/product/Engine.h"
#include "plugin/audio/FlushDenormals.h"
#include "plugin/audio/IOConfig.h"
#include "plugin/audio/SampleRateSource.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace zevo;

constexpr int32_t rate = 48000;
// Long enough that neither the branch predictor nor the window sees the signal repeat soon.
constexpr size_t signalFrames = 1 << 16;

struct Signal
{
    std::vector<float> left;
    std::vector<float> right;
};

// Noise up to full scale: the limiter works on its peaks at the defaults.
const Signal& noise()
{
    static const Signal signal = [] {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        Signal s{std::vector<float>(signalFrames), std::vector<float>(signalFrames)};
        for (size_t i = 0; i < signalFrames; ++i)
        {
            s.left[i] = sample(random);
            s.right[i] = sample(random);
        }
        return s;
    }();
    return signal;
}

class Plugin48k : public Radio, public SampleRateSource
{
public:
    Radio* getPlugin() override { return this; }
    int32_t getSampleRate() const override { return rate; }
};

// The module an engine finds its parameters in: the installed plug-in specification.
class Module : public Radio
{
public:
    Module() : tree_(std::make_unique<Settings>(this))
    {
        File file(std::string(ZEVO_PRODUCT_RESOURCES) + "/Settings.xml");
        if (!tree_->load(file).isSuccess())
            throw std::runtime_error("the installed plug-in specification does not load");
    }
    Radio* getPlugin() override { return &plugin_; }
    ParameterLookup* getModuleSettings() const override { return tree_.get(); }
    Parameter* parameter(const char* name) const { return tree_->findParameter(name, 0); }

private:
    Plugin48k plugin_;
    std::unique_ptr<Settings> tree_;
};

void setCounters(benchmark::State& state, int32_t block)
{
    state.counters["frame"] =
        benchmark::Counter(static_cast<double>(block),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * block);
}

void limiterCore(benchmark::State& state)
{
    const int32_t block = static_cast<int32_t>(state.range(0));
    const Signal& signal = noise();
    // The core with the values the engine gives it from the installed Settings.xml.
    const Module module;
    Q47Core core(static_cast<float>(rate));
    for (const char* name : {"Bypass", "Link", "Knee", "LookAhead", "Release", "Threshold", "Peak"})
        core.setParameter(Vantrel::Limiter::Engine::coreIndex(name), module.parameter(name)->getNormalized());
    std::vector<float> outL(static_cast<size_t>(block)), outR(static_cast<size_t>(block));
    float* outputs[2] = {outL.data(), outR.data()};
    const FlushDenormals flush;
    size_t first = 0;
    for (auto _ : state)
    {
        const float* inputs[2] = {signal.left.data() + first, signal.right.data() + first};
        core.processReplacing(inputs, outputs, block);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
        first = (first + static_cast<size_t>(block)) % signalFrames;
    }
    setCounters(state, block);
}

void productEngine(benchmark::State& state)
{
    const int32_t block = static_cast<int32_t>(state.range(0));
    const bool driven = state.range(1) != 0;
    const Signal& signal = noise();
    Module module;
    Vantrel::Limiter::Engine engine(&module);
    engine.init();
    engine.setBlockSize(block);
    if (driven)
    {
        module.parameter("Drive")->setNormalized(0.5f, ParameterMessage::originHost);
        module.parameter("Compare")->setNormalized(1.0f, ParameterMessage::originHost);
    }
    // One configuration of each side, re-pointed at the next block of the signal every time, as the host
    // binding drives the engine; the pointing is counted with the engine.
    IOPinConfig inputs(2, 1);
    IOPin::Channel* const inputLeft = inputs.getPin(0)->getChannelForSpeaker(1);
    IOPin::Channel* const inputRight = inputs.getPin(0)->getChannelForSpeaker(3);
    IOPinConfig outputs(2, 1);
    std::vector<float> outL(static_cast<size_t>(block)), outR(static_cast<size_t>(block));
    outputs.getPin(0)->setChannelBuffer(1, outL.data(), block);
    outputs.getPin(0)->setChannelBuffer(3, outR.data(), block);
    const FlushDenormals flush;
    size_t first = 0;
    for (auto _ : state)
    {
        inputLeft->pointAt(const_cast<float*>(signal.left.data()) + first, block);
        inputRight->pointAt(const_cast<float*>(signal.right.data()) + first, block);
        engine.render(inputs, outputs, block);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
        first = (first + static_cast<size_t>(block)) % signalFrames;
    }
    setCounters(state, block);
}

} // namespace

// Warmed up, so the first case does not run on a cold core; the core and the engine take turns.
BENCHMARK(limiterCore)->Arg(64)->Arg(512)->MinWarmUpTime(0.2);
BENCHMARK(productEngine)->Args({64, 0})->Args({512, 0})->Args({64, 1})->Args({512, 1})->MinWarmUpTime(0.2);
