// The whole plug-in through the host binding: the real-time process of a stereo instance at 48 kHz, as
// the host renders it in blocks of 64 and 512, at the defaults and with a preset that works hard; beside
// it the product engine of the same instance alone on the same blocks, so the difference is what the
// binding and the plug-in add (pointing the channels, clearing the outputs, the CPU measurement, the
// modules). Counters: ns per stereo frame.

#include "foundation/Mission.h"
#include "foundation/ProductDescription.h"
#include "limiter/product/PluginInfo.h"
#include "platform/PlugInHost.h"
#include "platform/PlugInLibrary.h"
#include "plugin/Module.h"
#include "plugin/Plugin.h"
#include "plugin/audio/Engine.h"
#include "plugin/audio/IOConfig.h"
#include "plugin/host/PTProcess.h"
#include "plugin/host/RTASGroup.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::platform;

constexpr int32_t rate = 48000;
constexpr int32_t seconds = 1;

class BenchHost : public HostServices
{
public:
    int32_t getMaximumQuantum() override { return quantum; }
    int32_t quantum = 512;
};

BenchHost& benchHost()
{
    static BenchHost host;
    return host;
}

// The product installed from the source tree in a folder of the benchmark's own, the controller
// started once.
bool installed()
{
    static const bool ready = [] {
        const std::filesystem::path root = std::filesystem::temp_directory_path() / "vantrel-plugin-bench";
        std::filesystem::create_directories(root);
        {
            std::ofstream hive(root / "machine.hive");
            hive << "Zevo registry hive 1\n[Software\\Kelto\\Vantrel Limiter]\n\"InstallPath\"=\"" << ZEVO_PRODUCT_RESOURCES
                 << "\"\n";
        }
        setenv("ZEVO_MACHINE_HIVE", (root / "machine.hive").c_str(), 1);
        setenv("ZEVO_USER_HIVE", (root / "user.hive").c_str(), 1);
        setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
        installProductDescription();
        if (!dynamic_cast<Vantrel::Limiter::PluginInfo*>(getPluginInfo()))
            return false;
        PlugInLibrary::instance().setServices(&benchHost());
        Mission::get().start();
        return Mission::get().isStarted();
    }();
    return ready;
}

// A drum-like signal over a tone, peaking near full scale.
std::vector<std::vector<float>> signal()
{
    std::vector<std::vector<float>> channels(2, std::vector<float>(size_t(rate * seconds)));
    for (size_t i = 0; i < channels[0].size(); ++i)
    {
        const double t = double(i) / rate;
        const double beat = std::fmod(t, 0.25);
        const double hit = std::exp(-beat / 0.03) * std::sin(2 * M_PI * 70.0 * beat);
        channels[0][i] = float(0.9 * hit + 0.1 * std::sin(2 * M_PI * 220.0 * t));
        channels[1][i] = float(0.85 * hit + 0.1 * std::sin(2 * M_PI * 330.0 * t));
    }
    return channels;
}

// A stereo real-time instance at 48 kHz whose block size in force is the block.
std::unique_ptr<HostedProcess> instance(int32_t block, bool hot, std::unique_ptr<CEffectGroup>& group)
{
    benchHost().quantum = block;
    group = RTASGroup::create();
    for (int32_t i = 0; i < group->getEffectTypeCount(); ++i)
    {
        HostedEffectType* type = group->getEffectType(i);
        if (type->getFormat() != EffectFormat::realTime || type->getInputStem() != stemFormatStereo ||
            type->getOutputStem() != stemFormatStereo)
            continue;
        std::unique_ptr<HostedProcess> process(type->createInstance(rate));
        int32_t count = 0;
        if (process && hot && process->getProgramCount(count) == noError)
            for (int32_t p = 0; p < count; ++p)
            {
                std::string name;
                process->getProgramName(p, name);
                if (name == "Loud Master" || name.ends_with("/Loud Master"))
                    process->selectProgram(p);
            }
        return process;
    }
    return nullptr;
}

void perFrame(benchmark::State& state, int64_t framesPerIteration)
{
    state.counters["ns/frame"] =
        benchmark::Counter(double(framesPerIteration), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One second of the signal in blocks of the benchmark's size through what makeRender makes of the
// instance: a callable of (inputs, outputs, frames).
template <class MakeRender>
void renderTheSignal(benchmark::State& state, MakeRender makeRender)
{
    if (!installed())
    {
        state.SkipWithError("the product is not installed");
        return;
    }
    const auto block = int32_t(state.range(0));
    std::unique_ptr<CEffectGroup> group;
    auto process = instance(block, state.range(1) != 0, group);
    auto render = makeRender(*process);
    auto input = signal();
    std::vector<std::vector<float>> output(2, std::vector<float>(input[0].size()));
    const auto frames = int32_t(input[0].size());
    for (auto _ : state)
        for (int32_t done = 0; done + block <= frames; done += block)
        {
            float* ins[] = {input[0].data() + done, input[1].data() + done};
            float* outs[] = {output[0].data() + done, output[1].data() + done};
            render(ins, outs, block);
        }
    benchmark::DoNotOptimize(output[0].data());
    perFrame(state, frames / block * block);
}

void PlugInRealTime(benchmark::State& state)
{
    renderTheSignal(state, [](HostedProcess& process) {
        return [&process](float** ins, float** outs, int32_t frames) { process.asRealTime()->render(ins, outs, frames); };
    });
}

void EngineAlone(benchmark::State& state)
{
    renderTheSignal(state, [](HostedProcess& process) {
        Engine& engine = *dynamic_cast<PTProcess&>(process).getOwnedPlugin()->getFirstModule()->getEngine();
        return [&engine, pins = std::make_unique<IOConfig>(2, 2)](float** ins, float** outs, int32_t frames) {
            for (int32_t c = 0; c < 2; ++c)
            {
                pins->getInputs().getChannel(c)->pointAt(ins[c], frames);
                pins->getInputs().getChannel(c)->setLength(frames);
                pins->getOutputs().getChannel(c)->pointAt(outs[c], frames);
            }
            engine.render(pins->getInputs(), pins->getOutputs(), frames);
        };
    });
}

void blocks(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"block", "hot"});
    for (int64_t hot : {0, 1})
        for (int64_t block : {64, 512})
            bench->Args({block, hot});
}

BENCHMARK(PlugInRealTime)->Apply(blocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(EngineAlone)->Apply(blocks)->Unit(benchmark::kMicrosecond);

} // namespace
