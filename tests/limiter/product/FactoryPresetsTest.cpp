// Every factory preset on a loud drum pattern: the values its name promises, finite output that stays
// at its ceiling, and a sound of its own.
#include "documents/Dictionary.h"
#include "documents/Parameter.h"
#include "documents/ParameterValue.h"
#include "foundation/File.h"
#include "limiter/product/Engine.h"
#include "tests/limiter/product/EngineFixtures.h"
#include "tests/support/MissionFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using Vantrel::Limiter::Engine;

// What the limiter lets through above its ceiling where its envelope's smoothing rings, at the
// shortest look-ahead times: +0.25 dB for the preset at 0.1 ms, +0.06 dB at 0.2 ms; the others stay
// 0.001 dB below it (the offset of the output gain).
constexpr float overshootDb = 0.5f;

// Each preset as its name means it, in the order of the file: the values shown in the editor.
struct Preset
{
    const char* name;
    float drive; // percent
    float threshold;
    float ceiling; // Peak, dB
    float knee;
    float release; // ms
    float lookAhead; // ms
    bool link;
};
constexpr Preset factoryPresets[] = {
    {"Utility/Transparent", 0, 0, 0, 0, 100, 1, false},
    {"Mastering/Clean Ceiling", 0, -1, -0.3f, 0, 150, 2, true},
    {"Mastering/Loud Master", 10, -6, -0.3f, 0.35f, 60, 3, true},
    {"Mastering/Broadcast Safe", 0, -3, -1, 0.2f, 300, 5, true},
    {"Drums/Drum Bus Punch", 30, -6, -1, 0.6f, 30, 0.5f, true},
    {"Drums/Snare Crack", 45, -10, -2, 0.8f, 15, 0.2f, false},
    {"Vocals/Vocal Leveller", 15, -8, -3, 1, 250, 1.5f, true},
    {"Bass/Bass Tamer", 25, -9, -2, 0.5f, 200, 5, true},
    {"Character/Tube Warmth", 60, -2, -1, 0.7f, 120, 1, true},
    {"Character/Crushed Room", 80, -18, -3, 0.3f, 8, 0.1f, false},
    {"Utility/Clip Guard", 0, 0, -0.1f, 0, 50, 0.5f, false},
};

float shown(const test::EngineModule& module, const char* name)
{
    return dynamic_cast<const ParameterValue<float>&>(module.parameter(name)).getDisplayValue();
}

// The level of the difference of two renderings against the first one's, in dB.
float differenceDb(const std::vector<float>& a, const std::vector<float>& b)
{
    double difference = 0.0, level = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        difference += double(a[i] - b[i]) * double(a[i] - b[i]);
        level += double(a[i]) * double(a[i]);
    }
    return float(10.0 * std::log10(difference / level));
}

TEST(FactoryPresets, EveryPresetHoldsADrumPatternAtItsCeiling)
{
    Dictionary presets;
    File file(test::productResources() + "/Factory Presets.xml");
    ASSERT_TRUE(presets.load(file));
    const Dictionary::View programs = presets.getArray("programs");
    ASSERT_TRUE(programs);
    ASSERT_EQ(programs->countChildren("program"), std::size(factoryPresets));

    constexpr int32_t rate = 48000;
    constexpr int32_t frames = rate * 4;
    const test::DrumSignal signal = test::drums(rate, frames, -1.0f);
    float largest = -100.0f;
    // The left output of each preset, for telling them apart.
    std::vector<std::vector<float>> sounds;
    for (uint32_t i = 0; i < std::size(factoryPresets); ++i)
    {
        const Preset& expected = factoryPresets[i];
        const Dictionary::View program = programs->getChild(i, "program");
        const std::string name = program->getString("name");
        SCOPED_TRACE(name);
        EXPECT_EQ(name, expected.name);
        test::EngineModule module(rate);
        Engine engine(&module);
        engine.init();
        engine.setBlockSize(256);
        // The preset's values, as a program applies them to the module's tree.
        module.tree().readValues(*program->findDict("modules/module/parameters"), Parameter::scopeModule,
                                 Parameter::realmDefault, false);
        EXPECT_NEAR(shown(module, "Drive"), expected.drive, 1e-3f);
        EXPECT_NEAR(shown(module, "Threshold"), expected.threshold, 1e-3f);
        EXPECT_NEAR(shown(module, "Peak"), expected.ceiling, 1e-3f);
        EXPECT_NEAR(shown(module, "Knee"), expected.knee, 1e-3f);
        EXPECT_NEAR(shown(module, "Release"), expected.release, 1e-2f);
        EXPECT_NEAR(shown(module, "LookAhead"), expected.lookAhead, 1e-3f);
        EXPECT_EQ(module.parameter("Link").getNormalized(), expected.link ? 1.0f : 0.0f);
        EXPECT_NEAR(engine.getPeak(), expected.ceiling, 1e-3f);

        test::HostBuffers host(2, 2, 256);
        std::vector<float> sound;
        float peak = 0.0f;
        for (int32_t first = 0; first + 256 <= frames; first += 256)
        {
            host.load(signal.left, signal.right, size_t(first), 256);
            host.render(engine, 256);
            peak = std::max({peak, test::peakOf(host.output(0)), test::peakOf(host.output(1))});
            sound.insert(sound.end(), host.output(0).begin(), host.output(0).end());
        }
        ASSERT_TRUE(std::isfinite(peak));
        const float over = 20.0f * std::log10(peak) - expected.ceiling;
        std::printf("%-32s ceiling %6.2f dB, output peak %+.3f dB over it\n", name.c_str(), expected.ceiling, over);
        EXPECT_LE(over, overshootDb);
        largest = std::max(largest, over);
        sounds.push_back(std::move(sound));
    }
    std::printf("largest overshoot %+.3f dB\n", largest);

    // No preset sounds like another: what sets two apart is no more than 20 dB below the sound. The
    // first is left out: it is meant to sound like nothing at all.
    float closest = 0.0f;
    std::string pair;
    for (size_t a = 1; a < sounds.size(); ++a)
        for (size_t b = a + 1; b < sounds.size(); ++b)
        {
            const float apart = differenceDb(sounds[a], sounds[b]);
            EXPECT_GT(apart, -20.0f) << factoryPresets[a].name << " and " << factoryPresets[b].name;
            if (apart < closest)
            {
                closest = apart;
                pair = std::string(factoryPresets[a].name) + " and " + factoryPresets[b].name;
            }
        }
    std::printf("closest: %s, their difference %.1f dB below the sound\n", pair.c_str(), -closest);
}

} // namespace
