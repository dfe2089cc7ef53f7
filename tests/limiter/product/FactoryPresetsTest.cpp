// Every factory preset on a loud drum pattern: finite output that stays at its ceiling.
#include "documents/Dictionary.h"
#include "documents/Parameter.h"
#include "foundation/File.h"
#include "limiter/product/Engine.h"
#include "tests/limiter/product/EngineFixtures.h"
#include "tests/support/MissionFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{

using namespace zevo;
using Vantrel::Limiter::Engine;

// What the limiter lets through above its ceiling where its envelope's smoothing rings, at the
// shortest look-ahead times: +0.25 dB for the preset at 0.1 ms, +0.06 dB at 0.2 ms; the others stay
// 0.001 dB below it (the offset of the output gain).
constexpr float overshootDb = 0.5f;

TEST(FactoryPresets, EveryPresetHoldsADrumPatternAtItsCeiling)
{
    Dictionary presets;
    File file(test::productResources() + "/Factory Presets.xml");
    ASSERT_TRUE(presets.load(file));
    const Dictionary::View programs = presets.getArray("programs");
    ASSERT_TRUE(programs);

    constexpr int32_t rate = 48000;
    const test::DrumSignal signal = test::drums(rate, rate * 4, -1.0f);
    float largest = -100.0f;
    for (uint32_t i = 0; i < programs->countChildren("program"); ++i)
    {
        const Dictionary::View program = programs->getChild(i, "program");
        const std::string name = program->getString("name");
        SCOPED_TRACE(name);
        test::EngineModule module(rate);
        Engine engine(&module);
        engine.init();
        engine.setBlockSize(256);
        // The preset's values, as a program applies them to the module's tree.
        module.tree().readValues(*program->findDict("modules/module/parameters"), Parameter::scopeModule,
                                 Parameter::realmDefault, false);
        const float ceilingDb = engine.getPeak();

        test::HostBuffers host(2, 2, 256);
        float peak = 0.0f;
        for (int32_t first = 0; first + 256 <= rate * 4; first += 256)
        {
            host.load(signal.left, signal.right, size_t(first), 256);
            host.render(engine, 256);
            peak = std::max({peak, test::peakOf(host.output(0)), test::peakOf(host.output(1))});
        }
        ASSERT_TRUE(std::isfinite(peak));
        const float over = 20.0f * std::log10(peak) - ceilingDb;
        std::printf("%-32s ceiling %6.2f dB, output peak %+.3f dB over it\n", name.c_str(), ceilingDb, over);
        EXPECT_LE(over, overshootDb);
        largest = std::max(largest, over);
    }
    std::printf("largest overshoot %+.3f dB\n", largest);
}

} // namespace
