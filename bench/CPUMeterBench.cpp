#include "controls/CPUMeter.h"
#include "plugin/ActivityMeter.h"

#include <benchmark/benchmark.h>

namespace
{

// One measured stretch as the audio thread marks it around a block: two clock readings.
void meterBeginEnd(benchmark::State& state)
{
    zevo::CPUMeter meter(100);
    for (auto _ : state)
    {
        meter.begin();
        meter.end();
    }
    benchmark::DoNotOptimize(meter.getStats().getLength());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(meterBeginEnd);

// The same through the plug-in's table of meters, as Plugin::beginMeasure and endMeasure reach it.
void tableBeginEnd(benchmark::State& state)
{
    zevo::CPUMeter meter(100);
    zevo::ActivityMeterTable table;
    table.set(0, &meter);
    for (auto _ : state)
    {
        table.begin(0);
        table.end(0);
    }
    table.remove(0);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(tableBeginEnd);

// One sample into a window of 100 whose peak stays, and one whose peak leaves it at every add.
void statsAdd(benchmark::State& state)
{
    zevo::SeriesStats stats(100, 1);
    const bool falling = state.range(0) != 0;
    double x = 1.0;
    for (auto _ : state)
    {
        stats.add(falling ? (x *= 0.999) : 0.5);
        benchmark::DoNotOptimize(stats.getPeak());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(statsAdd)->Arg(0)->Arg(1);

} // namespace
