#include "bench/CountingListener.h"
#include "documents/Dictionary.h"
#include "documents/ParameterValue.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

zevo::Dictionary describe(const std::string& body)
{
    return zevo::Dictionary("<dict><file-format value=\"0.7\" />" + body + "</dict>");
}

// One automation step from the host: normalised value in, clamped, snapped, sent to one listener.
void setNormalized(benchmark::State& state)
{
    zevo::ParameterValue<float> parameter(nullptr, "Threshold", "Threshold", -30.0f, 0.0f, 0.0f);
    parameter.read(describe("<steps value=\"301\" mode=\"always\" />"));
    zevo::bench::automateFromHost(state, parameter, 0.001f);
}
BENCHMARK(setNormalized);

// The text of a host control, through a logarithmic curve.
void valueText(benchmark::State& state)
{
    zevo::ParameterValue<float> parameter(nullptr, "Release", "Release", 0.0f, 0.5f, 1.0f);
    parameter.read(describe("<display><scaling value=\"logarithmic\" /><min value=\"20\" />"
                            "<max value=\"20000\" /></display>"));
    for (auto _ : state)
        benchmark::DoNotOptimize(parameter.getValueText());
}
BENCHMARK(valueText);

// A typed value read back through the same curve.
void typedValue(benchmark::State& state)
{
    zevo::ParameterValue<float> parameter(nullptr, "Release", "Release", 0.0f, 0.5f, 1.0f);
    parameter.read(describe("<display><scaling value=\"logarithmic\" /><min value=\"20\" />"
                            "<max value=\"20000\" /></display>"));
    const std::string texts[] = {"632.5", "100"};
    size_t i = 0;
    for (auto _ : state)
        parameter.setValueText(texts[i++ & 1], zevo::ParameterMessage::originEditor);
}
BENCHMARK(typedValue);

} // namespace
