#include "foundation/MersenneTwister.h"
#include "foundation/Random.h"

#include <benchmark/benchmark.h>

namespace
{

// Mersenne Twister words, one block regeneration every 624 draws; the argument is the SIMD level.
void mersenneWords(benchmark::State& state)
{
    zevo::MersenneTwister twister(int32_t(state.range(0)));
    twister.seed(5489);
    for (auto _ : state)
        for (int i = 0; i < zevo::MersenneTwister::stateWords; ++i)
            benchmark::DoNotOptimize(twister.bits());
    state.SetItemsProcessed(state.iterations() * zevo::MersenneTwister::stateWords);
}
BENCHMARK(mersenneWords)->Arg(0)->Arg(4);

// The process generators as callers use them: each draw takes its generator's lock or atomic word.
void processDraws(benchmark::State& state)
{
    zevo::seedRandomGenerators(1);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(zevo::randomInt(0, 65535));
        benchmark::DoNotOptimize(zevo::mersenneUniform());
        benchmark::DoNotOptimize(zevo::mwcUniform());
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(processDraws);

} // namespace
