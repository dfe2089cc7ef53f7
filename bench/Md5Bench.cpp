// MD5 throughput: the framework's digest against coreutils' md5sum on the same bytes. md5sum reads them
// from a file in the page cache and its process starts anew for each run; at 64 MiB that start is
// small beside the hashing. Both are measured in wall-clock time.

#include "foundation/Md5.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace
{

const std::string& randomBytes()
{
    static const std::string bytes = []
    {
        std::mt19937_64 generator(1321);
        std::string data(size_t(64) << 20, '\0');
        for (size_t i = 0; i + 8 <= data.size(); i += 8)
        {
            const uint64_t word = generator();
            for (int b = 0; b < 8; ++b)
                data[i + size_t(b)] = static_cast<char>(word >> (8 * b));
        }
        return data;
    }();
    return bytes;
}

void md5Digest(benchmark::State& state)
{
    const std::string data = randomBytes().substr(0, size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(zevo::md5Digest(data));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(md5Digest)->Arg(1 << 10)->Arg(1 << 20)->Arg(64 << 20)->UseRealTime();

void md5sumProgram(benchmark::State& state)
{
    std::string folder = (std::filesystem::temp_directory_path() / "zevo-md5-XXXXXX").string();
    if (!mkdtemp(folder.data()))
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = folder + "/data";
    std::ofstream(path, std::ios::binary) << randomBytes();
    const std::string command = "md5sum '" + path + "'";
    for (auto _ : state)
    {
        FILE* pipe = popen(command.c_str(), "r");
        char digest[64] = {};
        const bool read = pipe && std::fread(digest, 1, 32, pipe) == 32;
        if (pipe)
            pclose(pipe);
        if (!read)
        {
            state.SkipWithError("md5sum did not run");
            break;
        }
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(randomBytes().size()));
    std::filesystem::remove_all(folder);
}
BENCHMARK(md5sumProgram)->UseRealTime();

} // namespace
