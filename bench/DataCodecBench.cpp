/*
 * Times encodeData and decodeData on generated bytes of 1 KiB, 64 KiB and 1 MiB. The input is
 * built before the timed loops, and both directions count the raw bytes rather than the encoded
 * text, so their rates compare directly.
 */
#include "foundation/DataCodec.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>

namespace
{

// Half noise, half repetition: roughly what stored parameter blobs look like.
std::string sampleBytes(size_t size)
{
    // The fixed seed gives the same bytes at each run.
    std::mt19937 generator(7);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = i % 2 == 0 ? static_cast<char>(generator() & 0xff) : static_cast<char>(i / 64);
    return bytes;
}

void encode(benchmark::State& state)
{
    const std::string bytes = sampleBytes(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(zevo::encodeData(bytes.data(), bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void decode(benchmark::State& state)
{
    const std::string bytes = sampleBytes(static_cast<size_t>(state.range(0)));
    const std::string text = zevo::encodeData(bytes.data(), bytes.size());
    for (auto _ : state)
    {
        size_t length = 0;
        uint8_t* data = zevo::decodeData(text, length);
        benchmark::DoNotOptimize(data);
        // decodeData hands its buffer to the caller, who releases it with free, so the release is
        // part of the timed work.
        std::free(data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(encode)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);
BENCHMARK(decode)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);
