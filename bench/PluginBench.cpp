// The plug-in instance: saving and loading a whole state of 128 presets, and what Plugin::process adds
// to its engines' renders at 48 kHz in blocks of 64 and 512 frames.

#include "documents/Dictionary.h"
#include "documents/Settings.h"
#include "foundation/System.h"
#include "plugin/ActivityMeter.h"
#include "plugin/Module.h"
#include "plugin/Plugin.h"
#include "plugin/PluginInfo.h"
#include "plugin/audio/Engine.h"
#include "plugin/audio/IOConfig.h"
#include "tests/support/PluginInfoStub.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

using namespace zevo;

constexpr int32_t sampleRate = 48000;

// An install folder with a specification of a small product: twelve parameters of module scope, the
// current program and one of plug-in scope.
std::string installFolder()
{
    // Written once per process; later calls return the same path. The stream is local to the
    // lambda, so the file is flushed and closed before a caller gets the folder.
    static const std::string folder = []
    {
        const auto path = std::filesystem::temp_directory_path() / "zevo-plugin-bench";
        std::filesystem::create_directories(path);
        std::ofstream out(path / "Settings.xml");
        out << "<dict><info creator=\"Vantrel Limiter\" version=\"1.0\" /><file-format value=\"0.7\" /><parameters>"
               "<CurrentProgram class=\"ParameterValue\" type=\"integer\" minval=\"0\" maxval=\"127\" />"
               "<Master class=\"ParameterValue\" type=\"float\" />";
        for (int i = 0; i < 12; ++i)
            out << "<Value" << i
                << " class=\"ParameterValue\" type=\"float\" minval=\"-24\" maxval=\"24\" scope=\"module\" "
                   "automatable=\"true\" />";
        out << "</parameters></dict>";
        return path.string();
    }();
    return folder;
}

// Stereo gain, as light an engine as there is: what the plug-in adds shows against it.
class GainEngine : public EngineEffect
{
public:
    using EngineEffect::EngineEffect;
    // Expects at least two channels on each side with room for frames samples. The inputs are only
    // read, so a block can be rendered again and again with the same result.
    void render(IOPinConfig& inputs, IOPinConfig& outputs, int32_t frames) override
    {
        for (int32_t c = 0; c < 2; ++c)
        {
            const float* in = inputs.getChannel(c)->getData();
            float* out = outputs.getChannel(c)->getData();
            for (int32_t i = 0; i < frames; ++i)
                out[i] = 0.5f * in[i];
        }
    }
};

class BenchPlugin : public Plugin
{
public:
    using Plugin::Plugin;
    uint32_t getPluginCode() const override { return 0x42454E43; }
};

// Supplies the concrete classes: the instance is a BenchPlugin and its modules get a GainEngine,
// so the benchmarks need no real product.
class BenchInfo : public test::PluginInfoStub
{
public:
    std::string getAboutText() const override { return ""; }
    Plugin* createPlugin(HostInterface* host, int32_t tag) override { return new BenchPlugin(host, tag); }
    Engine* createEngine(Module* module) override { return new GainEngine(module); }
};

BenchInfo& description()
{
    // Made on the first call and never deleted, so the pointer registered as the product
    // description stays valid until the process ends.
    static BenchInfo* info = []
    {
        auto* made = new BenchInfo;
        setProductDescription(made);
        made->init();
        const std::string folder = installFolder();
        // The folder is captured by value because the reader outlives this lambda. It answers
        // InstallPath alone, which leads to the folder with Settings.xml; other names get no
        // value.
        System::setInstallationValueReader([folder](const std::string& name) -> std::optional<std::string>
                                           { return name == "InstallPath" ? std::optional(folder) : std::nullopt; });
        return made;
    }();
    return *info;
}

std::unique_ptr<Plugin> makePlugin()
{
    // Must come before createInstance, which is passed only a null host and a tag and so depends
    // on the description registered here.
    description();
    return std::unique_ptr<Plugin>(Plugin::createInstance(nullptr, 0));
}

// 128 presets in four categories, each with values of its own, and eight favourites.
std::unique_ptr<Plugin> makeFullPlugin()
{
    std::unique_ptr<Plugin> plugin = makePlugin();
    auto& tree = *dynamic_cast<Settings*>(plugin->getSettings());
    // Starts at 1 because program 0 is the source of the copies: 127 duplicates and the source
    // make 128. For i = 5 the name is "Bank 1/Preset 5".
    for (int i = 1; i < 128; ++i)
        plugin->duplicatePreset(0, "Bank " + std::to_string(i % 4) + "/Preset " + std::to_string(i));
    for (int i = 0; i < 128; ++i)
    {
        // Selects the program first, so that the values set next go into it and not into the one
        // before.
        plugin->programChanged(i);
        // The remainder keeps the normalised values from 0 to 96/97, below 1: program 10, value 5
        // gives 125 % 97 = 28, about 0.289.
        for (int v = 0; v < 12; ++v)
            tree.findParameter("Value" + std::to_string(v), 0)->setNormalized(float((i * 12 + v) % 97) / 97.0f, 2);
    }
    // Spreads the favourites over the list: slots 0 to 7 take programs 0, 16 and so on up to 112.
    for (int32_t slot = 0; slot < 8; ++slot)
        plugin->setFavorite(slot, slot * 16);
    return plugin;
}

void StateSave(benchmark::State& state)
{
    const std::unique_ptr<Plugin> plugin = makeFullPlugin();
    size_t bytes = 0;
    for (auto _ : state)
    {
        // A new document for each iteration, so that one save does not add to the last. Printing
        // it to text is timed with the save.
        Dictionary document;
        plugin->save(document, 0);
        const std::string text = document.toString();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(StateSave)->Unit(benchmark::kMillisecond);

void StateLoad(benchmark::State& state)
{
    // The source instance lives only in the inner block; just its text remains when the loading
    // instance is made.
    std::string text;
    {
        const std::unique_ptr<Plugin> source = makeFullPlugin();
        Dictionary document;
        source->save(document, 0);
        text = document.toString();
    }
    // One instance takes all the loads, so from the second iteration on a load meets the state
    // left by the one before. Parsing the text is timed too.
    const std::unique_ptr<Plugin> plugin = makePlugin();
    for (auto _ : state)
    {
        Dictionary document;
        document.parse(text);
        benchmark::DoNotOptimize(plugin->load(document));
    }
    // Read after the loop, so it shows how many presets the instance holds once loaded.
    state.counters["presets"] = double(plugin->getCount());
}
BENCHMARK(StateLoad)->Unit(benchmark::kMillisecond);

// Stereo in and out of the block size.
struct Block
{
    explicit Block(int32_t frames) : config(2, 2)
    {
        for (IOPinConfig* side : {&config.getInputs(), &config.getOutputs()})
            for (int32_t c = 0; c < 2; ++c)
            {
                // The channels need their storage and size before the fill, which writes frames
                // samples to each. Inputs and outputs both start at 0.25.
                side->getChannel(c)->allocate(frames);
                side->getChannel(c)->setSize(frames);
                std::fill_n(side->getChannel(c)->getData(), frames, 0.25f);
            }
    }
    IOConfig config;
};

// The engine alone, as the reference.
void EngineRender(benchmark::State& state)
{
    const auto frames = int32_t(state.range(0));
    const std::unique_ptr<Plugin> plugin = makePlugin();
    // Rate and block size are set before the first render, and the block is allocated with the
    // same number of frames.
    plugin->setSampleRate(sampleRate);
    plugin->setBlockSize(frames);
    Block block(frames);
    // The engine is reached through the plug-in's module and is only borrowed, so plugin has to
    // stay alive through the loop.
    Engine& engine = *plugin->getFirstModule()->getEngine();
    for (auto _ : state)
        engine.render(block.config.getInputs(), block.config.getOutputs(), frames);
    // Seconds of audio per iteration, 64 / 48000 or about 1.33 ms for the small block. As a rate
    // this reads as a multiple of real time: 1000 means a thousand seconds rendered in one.
    state.counters["realtime"] =
        benchmark::Counter(double(frames) / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(EngineRender)->Arg(64)->Arg(512);

// Reads the clock twice and adds up the difference, with no statistics, so a measured run shows
// little beyond the cost of the bracketing itself. There is one start, so begin and end must
// alternate and cannot nest.
class NullMeter : public ActivityMeter
{
public:
    void begin() override { start = std::chrono::steady_clock::now(); }
    void end() override { busy += std::chrono::steady_clock::now() - start; }
    std::chrono::steady_clock::time_point start;
    // The braces start the sum at zero; without them a local meter would add to an indeterminate
    // value.
    std::chrono::steady_clock::duration busy{};
};

// Plugin::process over the same engine; with range(1) the block is bracketed by the CPU meter too.
void PluginProcess(benchmark::State& state)
{
    const auto frames = int32_t(state.range(0));
    const bool measured = state.range(1) != 0;
    const std::unique_ptr<Plugin> plugin = makePlugin();
    plugin->setSampleRate(sampleRate);
    plugin->setBlockSize(frames);
    NullMeter meter;
    if (measured)
        plugin->setCPUMeter(Plugin::meterEngine, &meter);
    Block block(frames);
    for (auto _ : state)
    {
        // The measuring calls stand around process, not inside it, so the benchmark makes them
        // itself. The test of measured runs in both variants and does not tilt the comparison.
        if (measured)
            plugin->beginMeasure(Plugin::meterEngine);
        plugin->process(block.config.getInputs(), block.config.getOutputs(), frames);
        if (measured)
            plugin->endMeasure(Plugin::meterEngine);
    }
    // The plug-in was given the address of a local meter, which is destroyed before plugin because
    // it was declared later. Taking it out here ends that use in time; the call is also made when
    // no meter was set.
    plugin->removeCPUMeter(Plugin::meterEngine);
    state.counters["realtime"] =
        benchmark::Counter(double(frames) / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(PluginProcess)->Args({64, 0})->Args({512, 0})->Args({64, 1})->Args({512, 1});

} // namespace
