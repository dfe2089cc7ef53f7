#include "bench/CountingListener.h"
#include "documents/Dictionary.h"
#include "documents/ParameterEnum.h"
#include "documents/ParameterKeyranges.h"
#include "documents/ParameterText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

// One automation step from the host on an enumeration of eight choices, sent to one listener.
void enumSetNormalized(benchmark::State& state)
{
    zevo::ParameterEnum<int32_t> parameter(nullptr, "Mode", "Mode");
    for (int32_t i = 0; i < 8; ++i)
        parameter.addChoice(i, "choice " + std::to_string(i));
    zevo::bench::automateFromHost(state, parameter, 0.01f);
}
BENCHMARK(enumSetNormalized);

// Reading a specification entry with a list of choices.
void enumRead(benchmark::State& state)
{
    std::string values;
    for (int i = 0; i < int(state.range(0)); ++i)
        values += "<item value=\"" + std::to_string(i) + "\" display=\"Choice " + std::to_string(i) + "\" />";
    const zevo::Dictionary description("<dict><file-format value=\"0.7\" /><values>" + values +
                                       "</values><value value=\"1\" /></dict>");
    for (auto _ : state)
    {
        zevo::ParameterEnum<int32_t> parameter(nullptr, "Mode", "Mode");
        parameter.read(description);
        benchmark::DoNotOptimize(parameter.getChoiceCount());
    }
}
BENCHMARK(enumRead)->Arg(8)->Arg(64);

// A text set and announced: the copy under the lock and the delivery.
void textSet(benchmark::State& state)
{
    zevo::ParameterText parameter(nullptr, "Notes", "Notes", "");
    zevo::bench::CountingListener listener;
    listener.tuneIn(&parameter);
    const std::string texts[] = {std::string(40, 'a'), std::string(40, 'b')};
    size_t i = 0;
    for (auto _ : state)
        parameter.setText(texts[i++ & 1], zevo::ParameterMessage::originEditor);
    int64_t heard = listener.count();
    benchmark::DoNotOptimize(heard);
}
BENCHMARK(textSet);

// One edit of a key range among 128: clipping against every other range and ordering again.
void keyrangeEdit(benchmark::State& state)
{
    zevo::ParameterKeyranges keys(nullptr, "Zones", "Zones");
    for (int16_t low = 0; low < 128; ++low)
        keys.add({low, low}, zevo::ParameterMessage::originDocument);
    int16_t key = 0;
    for (auto _ : state)
    {
        keys.setAt(uint32_t(key), {key, int16_t(key + 3)}, zevo::ParameterMessage::originEditor);
        key = int16_t((key + 1) & 127);
    }
    benchmark::DoNotOptimize(keys.getCount());
}
BENCHMARK(keyrangeEdit);

} // namespace
