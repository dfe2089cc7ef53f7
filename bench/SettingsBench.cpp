#include "documents/Dictionary.h"
#include "documents/ParameterScheduler.h"
#include "documents/Settings.h"
#include "foundation/File.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

// A specification the size of a small product: 20 parameters at the root and a per-channel section of
// 10, replicated for 8 channels.
std::string specificationPath()
{
    static const std::string path = []
    {
        const std::string file =
            (std::filesystem::temp_directory_path() / "zevo-settings-bench.xml").string();
        std::ofstream out(file);
        out << "<dict><file-format value=\"0.7\" /><parameters>";
        for (int i = 0; i < 20; ++i)
            out << "<Root" << i
                << " class=\"ParameterValue\" type=\"float\" scope=\"module\" automatable=\"true\" />";
        out << "<section name=\"Channel\">";
        for (int i = 0; i < 10; ++i)
            out << "<Channel" << i << " class=\"ParameterValue\" type=\"float\" scope=\"module\" />";
        out << "</section></parameters></dict>";
        return file;
    }();
    return path;
}

std::unique_ptr<zevo::Settings> loadTree()
{
    auto tree = std::make_unique<zevo::Settings>(nullptr);
    zevo::File file(specificationPath());
    tree->load(file);
    tree->replicateSection("Channel", 7);
    return tree;
}

// Loading and replicating, as a plug-in instance does once.
void loadAndReplicate(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(loadTree());
}
BENCHMARK(loadAndReplicate)->Unit(benchmark::kMicrosecond);

// A lookup by name and section index, as every parameter message that reaches the tree makes.
void findInTheLastCopy(benchmark::State& state)
{
    const auto tree = loadTree();
    for (auto _ : state)
        benchmark::DoNotOptimize(tree->findParameter("Channel9", 7));
}
BENCHMARK(findInTheLastCopy);

// The whole state to a document and back, as the host's state chunk does.
void writeAndReadValues(benchmark::State& state)
{
    const auto tree = loadTree();
    for (auto _ : state)
    {
        zevo::Dictionary document;
        tree->writeValues(document, 0xFFFF, false);
        tree->readValues(document, 0xFFFF, 0xFFFF, false);
    }
}
BENCHMARK(writeAndReadValues)->Unit(benchmark::kMicrosecond);

// One MIDI-driven value in a block of 512 samples.
void schedule(benchmark::State& state)
{
    zevo::ParameterScheduler scheduler(nullptr);
    int32_t offset = 0;
    for (auto _ : state)
    {
        scheduler.schedule("Channel9", offset, 0.5f);
        offset = (offset + 32) % 512;
    }
}
BENCHMARK(schedule);

} // namespace
