#pragma once

// What the parameter and bus benchmarks share: a listener that only counts, and the host's automation
// of a parameter that one such listener hears.

#include "foundation/Message.h"
#include "foundation/Radio.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace zevo::bench
{

// Counts the messages it receives and answers each one with the answer it was made with.
class CountingListener : public Radio
{
public:
    explicit CountingListener(bool answer = false) : answer_(answer) {}
    bool receive(Message&) override
    {
        ++count_;
        return answer_;
    }
    int64_t count() const { return count_; }

private:
    bool answer_;
    int64_t count_ = 0;
};

// One automation step from the host an iteration, the normalised value rising by step and starting
// again from 0 past 1, heard by one listener.
template <class ParameterType>
void automateFromHost(benchmark::State& state, ParameterType& parameter, float step)
{
    CountingListener listener;
    listener.tuneIn(&parameter);
    float x = 0.0f;
    for (auto _ : state)
    {
        parameter.setNormalized(x, ParameterMessage::originHost);
        x = x < 1.0f ? x + step : 0.0f;
    }
    int64_t heard = listener.count();
    benchmark::DoNotOptimize(heard);
}

} // namespace zevo::bench
