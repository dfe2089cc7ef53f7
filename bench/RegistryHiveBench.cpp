#include "platform/RegistryHive.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <stdlib.h>

namespace
{

using zevo::platform::RegistryHive;
namespace RegistryType = zevo::platform::RegistryType;

const std::string product = "Software\\Kelto\\Vantrel Limiter\\Preferences";

// A hive of `count` persistent-parameter values in a fresh folder.
struct Hive
{
    explicit Hive(int count)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "hive-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? pattern : std::string(".");
        hive = std::make_unique<RegistryHive>(folder + "/registry.hive", true);
        std::vector<zevo::platform::RegistryValue> values;
        for (int i = 0; i < count; ++i)
            values.push_back({"Parameter" + std::to_string(i), RegistryType::Dword, std::string(4, char(i))});
        hive->replaceValues(product, values);
    }
    ~Hive() { std::filesystem::remove_all(folder); }

    std::string folder;
    std::unique_ptr<RegistryHive> hive;
};

void readValue(benchmark::State& state)
{
    Hive hive(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(hive.hive->value(product, "Parameter3"));
}

// The first read of a hive, or one after a change: the whole text parsed.
void parseHive(benchmark::State& state)
{
    std::string text = "Zevo registry hive 1\n[" + product + "]\n";
    for (int i = 0; i < state.range(0); ++i)
        text += "\"Parameter" + std::to_string(i) + "\"=dword:00000001\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(zevo::platform::RegistryTree::parse(text));
}

// Each change re-reads the hive, writes it anew and flushes it to the disk.
void writeValue(benchmark::State& state)
{
    Hive hive(static_cast<int>(state.range(0)));
    uint32_t n = 0;
    for (auto _ : state)
        hive.hive->setValue(product, {"Parameter3", RegistryType::Dword, std::string(4, char(++n))});
}

} // namespace

// One value read from hives of 10, 200 and 10,000 values.
BENCHMARK(readValue)->Arg(10)->Arg(200)->Arg(10000);
BENCHMARK(parseHive)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(writeValue)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);
