/*
 * Times Dictionary in both directions between tree and text, on a state document with 0 or 128
 * programs, and the setting and getting of twelve values. stateDocument builds the input of the
 * parse, print and read benchmarks before their timed loops. writeValues instead builds its own
 * small document in each iteration.
 */
#include "documents/Dictionary.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

using zevo::Dictionary;

// A plug-in state of the size the host chunk carries: a header, the parameters and a presets library
// of programs sized by the argument.
Dictionary stateDocument(int programs)
{
    Dictionary d;
    d.addInfo("Vantrel Limiter", "1.0.0");
    d.set("file-format", "0.7");
    for (int i = 0; i < 12; ++i)
        d.set("Parameter" + std::to_string(i), 0.1f * i);
    const Dictionary::View list = d.addArray("programs");
    for (int p = 0; p < programs; ++p)
    {
        const Dictionary::View program = list->addDict("program");
        program->set("name", "Program " + std::to_string(p));
        const Dictionary::View parameters = program->addDict("parameters");
        // The program number is added so that programs differ: program 2 holds 0.05 * 3 + 2 = 2.15
        // as its Parameter3.
        for (int i = 0; i < 12; ++i)
            parameters->set("Parameter" + std::to_string(i), 0.05f * i + p);
    }
    return d;
}

void parseState(benchmark::State& state)
{
    const std::string text = stateDocument(static_cast<int>(state.range(0))).toString();
    for (auto _ : state)
    {
        Dictionary d;
        benchmark::DoNotOptimize(d.parse(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void printState(benchmark::State& state)
{
    const Dictionary d = stateDocument(static_cast<int>(state.range(0)));
    std::string text;
    for (auto _ : state)
    {
        d.toString(text);
        benchmark::DoNotOptimize(text.data());
    }
    // text still holds the last print, and each iteration prints the same unchanged document, so
    // this one size serves for all iterations.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Writing and reading back the values of one program, as presets and the state restore do.
void writeValues(benchmark::State& state)
{
    for (auto _ : state)
    {
        Dictionary d;
        // One name with an index from 0 to 11, so no name is concatenated inside the timing,
        // unlike in readValues.
        for (int i = 0; i < 12; ++i)
            d.set("Parameter", 0.25f * i, static_cast<uint32_t>(i));
        benchmark::DoNotOptimize(d.countChildren());
    }
    state.SetItemsProcessed(state.iterations() * 12);
}

void readValues(benchmark::State& state)
{
    // Even with no programs the document has Parameter0 to Parameter11 at its top level, which are
    // the names the loop asks for.
    const Dictionary d = stateDocument(0);
    for (auto _ : state)
        for (int i = 0; i < 12; ++i)
        {
            float value = 0;
            benchmark::DoNotOptimize(d.get("Parameter" + std::to_string(i), value));
        }
    state.SetItemsProcessed(state.iterations() * 12);
}

BENCHMARK(parseState)->Arg(0)->Arg(128);
BENCHMARK(printState)->Arg(0)->Arg(128);
BENCHMARK(writeValues);
BENCHMARK(readValues);

} // namespace
