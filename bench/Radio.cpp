/*
 * Times two operations of zevo::Radio with Google Benchmark: one message sent to 1, 8 and 64
 * tuned-in listeners, and one float read by name from a node holding seven values. Both build
 * their nodes before the timed loop, so setup is not measured.
 */
#include "foundation/Radio.h"

#include "bench/CountingListener.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

// One transmission to a number of listeners.
void transmit(benchmark::State& state)
{
    zevo::Radio station;
    std::vector<std::unique_ptr<zevo::bench::CountingListener>> listeners;
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        listeners.push_back(std::make_unique<zevo::bench::CountingListener>(true));
        listeners.back()->tuneIn(&station);
    }
    zevo::ParameterMessage message(&station, zevo::ParameterMessage::idChanged, "Threshold", 0,
                                   zevo::MessageValue::fromFloat(-3.0f), 0.5f, 0);
    for (auto _ : state)
        station.transmit(message);
    // Items are deliveries, not transmissions: 1000 iterations with 64 listeners count as 64,000
    // items, so the rates compare cost per listener.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(transmit)->Arg(1)->Arg(8)->Arg(64);

// What the audio thread pays for a named value.
void getValue(benchmark::State& state)
{
    zevo::Radio engine;
    for (const char* name : {"Bypass", "Compare", "Drive", "Knee", "Peak", "Release", "Threshold"})
        engine.setValue(name, 0.5f);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.getValue<float>("Threshold"));
}
BENCHMARK(getValue);

} // namespace
