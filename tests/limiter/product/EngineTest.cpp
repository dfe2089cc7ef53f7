/*
 * Renders blocks through the product engine and checks the result against a reference chain, a
 * twin engine, the delayed input or numbers worked out by hand. Values are set on an EngineModule,
 * the engine is built on its address, and HostBuffers carries the signal in and the output back.
 * What arrived in the core is read from the engine's limiter by index or by name. Several
 * comparisons are exact, so both sides must get the same blocks in the same order. The module is
 * declared before its engine and so outlives it.
 */
#include "limiter/product/Engine.h"

#include "platform/Clock.h"
#include "tests/limiter/product/EngineFixtures.h"
#include "tests/support/AllocationHook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using test::EngineModule;
using test::HostBuffers;
using Vantrel::Limiter::Engine;

// The frames of the blocks the tests render, cycled: odd lengths and a single frame among them.
constexpr int32_t blockLengths[] = {64, 100, 512, 1, 300, 37, 256};

// Steps a manual clock for the meters and the render interval.
class ManualTime
{
public:
    // The member clock is built before this body runs, so the platform never gets a pointer to an
    // unfinished clock.
    ManualTime() { platform::setTimeSource(&clock_); }
    // The time source is global: it has to let go of the clock here, or later tests would read a
    // destroyed object.
    ~ManualTime() { platform::setTimeSource(nullptr); }
    // A copy would own a second clock, and its destructor would clear the time source while the
    // first object still needs it.
    ManualTime(const ManualTime&) = delete;
    ManualTime& operator=(const ManualTime&) = delete;
    void advance(double seconds) { clock_.advance(seconds); }

private:
    platform::ManualClock clock_{100.0};
};

// Reads a core parameter by its name. The name must be one the core has: coreIndex gives -1 for
// others, such as Drive.
float coreValue(const Engine& engine, const std::string& name)
{
    return engine.getLimiter().getParameterValue(Engine::coreIndex(name));
}

std::vector<float> coreValues(const Engine& engine)
{
    std::vector<float> values;
    // Takes the core's parameters 0 to 6 as a snapshot. Indices 1 to 6 are Link, Knee, LookAhead,
    // Release, Threshold and Peak, as the parameter test below checks by name.
    for (int32_t i = 0; i < 7; ++i)
        values.push_back(engine.getLimiter().getParameterValue(i));
    return values;
}

// One case of the comparison with the reference chain; the Drive is the normalised value, 0 to 1.
struct Layout
{
    int32_t inputs;
    int32_t outputs;
    int32_t rate;
    float drive;
    bool inPlace;
};

// Names the case in a failure message, for example "2->2 at 48000 Drive 0.500000 in place".
std::string describe(const Layout& layout)
{
    return std::to_string(layout.inputs) + "->" + std::to_string(layout.outputs) + " at " +
           std::to_string(layout.rate) + " Drive " + std::to_string(layout.drive) + (layout.inPlace ? " in place" : "");
}

TEST(ProductEngine, RendersWhatTheSaturatorAndTheLimiterGiveSampleForSample)
{
    // The meters move on a clock of their own, the same for both.
    ManualTime time;
    std::vector<Layout> layouts;
    // Three rates, three channel layouts and two Drive values give 18 cases; the three in-place
    // ones below make 21.
    for (int32_t rate : {44100, 48000, 96000})
        for (const auto& [inputs, outputs] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 2}})
            for (float drive : {0.0f, 0.5f})
                layouts.push_back({inputs, outputs, rate, drive, false});
    layouts.push_back({2, 2, 48000, 0.5f, true});
    layouts.push_back({2, 2, 48000, 0.0f, true});
    layouts.push_back({1, 1, 44100, 0.5f, true});

    for (const Layout& layout : layouts)
    {
        SCOPED_TRACE(describe(layout));
        EngineModule module(layout.rate);
        module.setPlain("Threshold", -9.0f);
        module.setPlain("Release", 40.0f);
        Engine engine(&module);
        engine.init();
        engine.setBlockSize(512);
        test::ReferenceChain reference(module);
        // Drive is set after init, so the engine has to follow a change. The reference is told the
        // same value directly, as the two must agree on it before the first block.
        module.setNormalized("Drive", layout.drive);
        reference.setDrive(layout.drive);

        const int32_t total = layout.rate / 2;
        const test::DrumSignal signal = test::drums(layout.rate, total, -1.0f);
        HostBuffers host(layout.inputs, layout.outputs, 512);
        // The reference renders into buffers of its own. With in-place processing a shared buffer
        // would hand the second renderer the first one's output.
        HostBuffers expected(layout.inputs, layout.outputs, 512);
        if (layout.inPlace)
        {
            host.processInPlace();
            expected.processInPlace();
        }
        size_t block = 0;
        float deepest = 1.0f;
        for (int32_t position = 0; position < total; ++block)
        {
            // The last block takes what is left. At 44100 Hz the total is 22050 frames and one
            // cycle of lengths is 1270, so after 17 cycles 460 remain: blocks of 64, 100 and then
            // 296 instead of 512.
            const int32_t n = std::min(blockLengths[block % std::size(blockLengths)], total - position);
            host.load(signal.left, signal.right, size_t(position), n);
            expected.load(signal.left, signal.right, size_t(position), n);
            host.render(engine, n);
            reference.render(expected, n);
            // Compared bit for bit, without a tolerance: the engine must do the same arithmetic in
            // the same order as the reference.
            for (int32_t c = 0; c < layout.outputs; ++c)
                ASSERT_TRUE(std::equal(host.output(c).begin(), host.output(c).begin() + n, expected.output(c).begin()))
                    << "block " << block << " channel " << c;
            position += n;
            // The clock moves on after both have rendered, so both see the same time during a
            // block. 64 frames at 48000 Hz advance it by 1.33 ms.
            time.advance(double(n) / layout.rate);
            reference.expectMeters(engine, layout.inputs, layout.outputs);
            // Keeps the lowest reading of meter 4. Without the check after the loop, a signal that
            // never made the limiter act would pass the comparison too.
            deepest = std::min(deepest, engine.getLimiter().getMeter(4));
        }
        // The limiter did work.
        EXPECT_LT(deepest, 0.7f);
    }
}

TEST(ProductEngine, CompareMatchesTheLevelToThresholdAndPeak)
{
    // A steady input: the smoothed level settles on its peak, held by the input meter.
    struct Case
    {
        float inputDb;
        float expected;
    };
    // The expected gain is the higher of level and threshold, less the Peak, in dB. At -20 dB the
    // threshold of -10 wins: -10 + 1 = -9 dB, or 10 to the power -0.45. At -5 dB the level wins:
    // -5 + 1 = -4 dB. At -40 dB the threshold wins again.
    for (const Case& c : {Case{-20.0f, std::pow(10.0f, -0.45f)}, Case{-5.0f, std::pow(10.0f, (-5.0f + 1.0f) * 0.05f)},
                          Case{-40.0f, std::pow(10.0f, -0.45f)}})
    {
        SCOPED_TRACE(c.inputDb);
        EngineModule module;
        module.setPlain("Threshold", -10.0f);
        module.setPlain("Peak", -1.0f);
        Engine engine(&module);
        engine.init();
        module.setBool("Compare", true);
        EXPECT_NEAR(engine.getThreshold(), -10.0f, 1e-4f);
        EXPECT_NEAR(engine.getPeak(), -1.0f, 1e-4f);

        HostBuffers host(2, 2, 480);
        const float amplitude = std::pow(10.0f, c.inputDb / 20.0f);
        std::vector<float> tone(480);
        // 1000 Hz at 48000 Hz has a period of 48 samples, so the 480 samples hold ten whole cycles
        // and repeat without a jump. Sample 12 falls on the crest, so the block's peak is the
        // amplitude itself.
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = amplitude * float(std::sin(2.0 * 3.14159265358979 * 1000.0 * double(i) / 48000.0));
        // The level moves 1% of the way per channel and block. After 2000 steps about two parts in
        // a billion of the distance are left, far inside the tolerances.
        for (int32_t b = 0; b < 1000; ++b) // ten seconds
        {
            host.load(tone, tone, 0, 480);
            host.render(engine, 480);
        }
        // For the -40 dB input the level is expected to settle at -24 dB, about 0.063, instead of
        // at its amplitude of 0.01. That is still below the threshold, so the gain is the same as
        // at -20 dB.
        EXPECT_NEAR(engine.getSmoothedLevel(), std::max(amplitude, std::pow(10.0f, -1.2f)), 1e-4f);
        for (int32_t channel = 0; channel < 2; ++channel)
        {
            // Both the gain set and the smoother's current value are checked: the second shows
            // that the smoothing has arrived. The tolerance is relative, 0.1% of the expected
            // gain.
            EXPECT_NEAR(engine.getGainer(channel).getGain(), c.expected, 1e-3f * c.expected);
            EXPECT_NEAR(engine.getGainer(channel).getGainSmoother().getCurrent(), c.expected, 1e-3f * c.expected);
        }
    }
}

TEST(ProductEngine, TheCompareLevelTakesOneStepPerInputChannelAndBlock)
{
    // One block of 10 ms at the plug-in's 48 kHz: each step moves the level 1% of the way, left first.
    const float level = std::pow(10.0f, -5.0f / 20.0f);
    // The step is the block's length in seconds: 480 frames at 48000 Hz give 0.01.
    const float step = 480.0f / 48000.0f;
    struct Case
    {
        int32_t inputs;
        int32_t outputs;
        float expected;
    };
    // The level is about 0.5623. One input channel gives 0.005623 after the block; a second one
    // adds 1% of the remaining 0.5567 and gives 0.01119. The 1->2 case shows that inputs are
    // counted, not outputs.
    for (const Case& c : {Case{1, 1, level * step}, Case{1, 2, level * step},
                          Case{2, 2, level * step + (level - level * step) * step}})
    {
        SCOPED_TRACE(std::to_string(c.inputs) + "->" + std::to_string(c.outputs));
        EngineModule module;
        Engine engine(&module);
        engine.init();
        module.setBool("Compare", true);
        HostBuffers host(c.inputs, c.outputs, 480);
        // A constant signal has its peak at every sample, so the result doesn't depend on where in
        // the block the peak is found.
        const std::vector<float> steady(480, level);
        host.load(steady, steady, 0, 480);
        host.render(engine, 480);
        EXPECT_NEAR(engine.getSmoothedLevel(), c.expected, 1e-6f);
    }
}

TEST(ProductEngine, ParametersReachWhatTheyMustAndNothingElse)
{
    EngineModule module;
    Engine engine(&module);
    engine.init();

    // Drive and Compare stay in the engine.
    const std::vector<float> core = coreValues(engine);
    // The core's values were taken just before these two changes and must come out identical, so a
    // name wrongly passed on to the core would show here.
    module.setNormalized("Drive", 0.8f);
    module.setBool("Compare", true);
    EXPECT_EQ(coreValues(engine), core);
    EXPECT_TRUE(engine.isCompareOn());
    HostBuffers host(2, 2, 64);
    // The Drive targets are read after a block has run, whereas Bypass below is checked with no
    // block in between.
    host.render(engine, 64);
    EXPECT_EQ(engine.getSaturator(0).getAmountSmoother().getTarget(), 0.8f);
    EXPECT_EQ(engine.getSaturator(1).getAmountSmoother().getTarget(), 0.8f);

    // Every name of the core reaches its parameter with the plug-in parameter's normalised value.
    struct Case
    {
        const char* name;
        int32_t index;
        float value;
    };
    for (const Case& c : {Case{"Link", 1, 1.0f}, Case{"Knee", 2, 0.25f}, Case{"LookAhead", 3, 0.6f},
                          Case{"Release", 4, 0.1f}, Case{"Threshold", 5, 0.5f}, Case{"Peak", 6, 0.75f}})
    {
        module.setNormalized(c.name, c.value);
        // The normalised value must arrive unchanged, so this compares exactly; the conversion to
        // dB is checked separately below.
        EXPECT_EQ(engine.getLimiter().getParameterValue(c.index), c.value) << c.name;
    }
    EXPECT_TRUE(engine.getLimiter().getCore().getState()->isLinked());
    // Threshold and Peak fit the line -60 + 63 x dB here: 0.5 gives -28.5 and 0.75 gives -12.75.
    EXPECT_NEAR(engine.getThreshold(), -28.5f, 1e-4f);
    EXPECT_NEAR(engine.getPeak(), -12.75f, 1e-4f);

    // Bypass reaches the engine's flag, the saturators, the gainers and the core.
    for (bool on : {true, false})
    {
        SCOPED_TRACE(on);
        // On first, then off: the second pass shows that the flags are also taken back.
        module.setBool("Bypass", on);
        EXPECT_EQ(engine.isBypassed(), on);
        for (int32_t c = 0; c < 2; ++c)
        {
            EXPECT_EQ(engine.getSaturator(c).isBypassed(), on);
            EXPECT_EQ(engine.getGainer(c).isBypassed(), on);
        }
        EXPECT_EQ(coreValue(engine, "Bypass"), on ? 1.0f : 0.0f);
        EXPECT_EQ(engine.getLimiter().getCore().getState()->isLimiting(), !on);
    }
}

TEST(ProductEngine, BypassedCompareChangesNothingAndTheSaturatorsFallToZero)
{
    EngineModule module;
    Engine engine(&module);
    engine.init();
    module.setNormalized("Drive", 0.6f);
    module.setBool("Compare", true);
    // With Compare active and the Peak at its default of 0 dB, this threshold would scale a
    // quieter signal by 0.1. A gain of exactly 1 therefore shows that Bypass wins.
    module.setPlain("Threshold", -20.0f);
    module.setBool("Bypass", true);

    HostBuffers host(2, 2, 512);
    const test::DrumSignal signal = test::drums(48000, 512, -1.0f);
    // Several blocks give the Drive smoothers time to run from 0.6 down to exactly zero.
    for (int32_t b = 0; b < 4; ++b)
    {
        host.load(signal.left, signal.right, 0, 512);
        host.render(engine, 512);
    }
    for (int32_t c = 0; c < 2; ++c)
    {
        EXPECT_EQ(engine.getGainer(c).getGain(), 1.0f);
        EXPECT_EQ(engine.getGainer(c).getGainSmoother().getCurrent(), 1.0f);
        EXPECT_EQ(engine.getSaturator(c).getAmountSmoother().getCurrent(), 0.0f);
    }
    // The limiter passes the input on, delayed by its latency; nothing scales it.
    const int32_t latency = engine.getLatency();
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = latency; i < 512; ++i)
            ASSERT_EQ(host.output(c)[size_t(i)], host.input(c)[size_t(i - latency)]) << c << " " << i;
}

TEST(ProductEngine, StartsWithTheInstalledDefaultsShownInTheCoresUnits)
{
    EngineModule module;
    Engine engine(&module);
    engine.init();
    struct Case
    {
        const char* name;
        float shown;
        const char* text;
    };
    for (const Case& c : {Case{"Threshold", 0.0f, "0"}, Case{"Peak", 0.0f, "0"}, Case{"Knee", 0.0f, "0.00"},
                          Case{"Release", 100.0f, "100"}, Case{"LookAhead", 1.0f, "1.00"}})
    {
        // The cast to a reference throws if the parameter is not a float, which ends the test.
        // Bypass and Link are therefore checked apart from this loop.
        const auto& parameter = dynamic_cast<const ParameterValue<float>&>(module.parameter(c.name));
        EXPECT_NEAR(parameter.getDisplayValue(), c.shown, 1e-4f) << c.name;
        EXPECT_EQ(parameter.getValueText(), c.text) << c.name;
        // The core took the parameter's value.
        EXPECT_EQ(coreValue(engine, c.name), parameter.getNormalized()) << c.name;
    }
    EXPECT_EQ(coreValue(engine, "Bypass"), 0.0f);
    EXPECT_EQ(coreValue(engine, "Link"), 0.0f);
    EXPECT_FALSE(engine.isCompareOn());
    EXPECT_NEAR(engine.getThreshold(), 0.0f, 1e-4f);
    EXPECT_NEAR(engine.getPeak(), 0.0f, 1e-4f);
    // A typed value goes along the core's curve too.
    module.parameter("Release").setValueText("250", ParameterMessage::originEditor);
    // Index 4 is Release. The plain value is in seconds here, so the typed 250 ms reads as 0.25.
    EXPECT_NEAR(engine.getLimiter().getParameterPlain(4), 0.25f, 1e-5f);
}

TEST(ProductEngine, TheInstalledDefaultsChangeNothingBelowFullScale)
{
    // Opened on a track, the plug-in only delays it: the output is the input of its latency before, but
    // for the core's output gain 0.001 dB below unity and its smoothing still settling on the first
    // samples, 0.002 dB in all.
    const float tolerance = std::pow(10.0f, 0.002f / 20.0f) - 1.0f;
    for (float peakDb : {-0.01f, -1.0f, -12.0f, -40.0f})
        for (const auto& [inputs, outputs] : {std::pair{2, 2}, std::pair{1, 2}})
        {
            SCOPED_TRACE(std::to_string(peakDb) + " dBFS, " + std::to_string(inputs) + " inputs");
            EngineModule module;
            Engine engine(&module);
            engine.init();
            engine.setBlockSize(512);
            const int32_t latency = engine.getLatency();
            const test::DrumSignal signal = test::drums(48000, 48000, peakDb);
            HostBuffers host(inputs, outputs, 512);
            std::vector<float> out[2];
            // Whole blocks only: 93 of them cover 47616 of the 48000 frames, and the rest is not
            // rendered.
            for (int32_t first = 0; first + 512 <= 48000; first += 512)
            {
                host.load(signal.left, signal.right, size_t(first), 512);
                host.render(engine, 512);
                for (int32_t c = 0; c < 2; ++c)
                    out[c].insert(out[c].end(), host.output(c).begin(), host.output(c).end());
            }
            for (int32_t c = 0; c < 2; ++c)
            {
                // A single input is the left signal, and both outputs are expected to carry it.
                const std::vector<float>& in = c == 0 || inputs == 1 ? signal.left : signal.right;
                // Until the latency has passed nothing of the input can have come out, so these
                // samples must be exactly zero.
                for (size_t i = 0; i < size_t(latency); ++i)
                    ASSERT_EQ(out[c][i], 0.0f) << c << " " << i;
                // The tolerance scales with the input sample, about 0.023% of it. Where the input
                // is zero, the output must be zero too.
                for (size_t i = size_t(latency); i < out[c].size(); ++i)
                    ASSERT_NEAR(out[c][i], in[i - size_t(latency)], tolerance * std::fabs(in[i - size_t(latency)]))
                        << c << " " << i;
            }
        }
}

TEST(ProductEngine, LendsTheCoresCurvesByName)
{
    EngineModule module;
    Engine engine(&module);
    // The engine is not initialised here: the curves must be available as soon as it is
    // constructed.
    const Parameter& release = module.parameter("Release");
    const Parameter& drive = module.parameter("Drive");
    const float half = 0.5f, ms = 125.75f;
    // The first check ties the engine's answer to the core's own curve exactly, the second pins it
    // to a number. Values go in by pointer, and for Release they are milliseconds.
    EXPECT_EQ(engine.fromNormalized(&release, &half), engine.getLimiter().toPlain(4, 0.5f));
    EXPECT_NEAR(engine.fromNormalized(&release, &half), 125.75f, 1e-3f);
    EXPECT_NEAR(engine.toNormalized(&release, &ms), 0.5f, 1e-6f);
    // Any other parameter has no curve here.
    EXPECT_EQ(engine.fromNormalized(&drive, &half), 0.0f);
    // Parameters outside the core and a null parameter give 0 instead of the value passed in.
    EXPECT_EQ(engine.toNormalized(&drive, &half), 0.0f);
    EXPECT_EQ(engine.fromNormalized(nullptr, &half), 0.0f);
    EXPECT_EQ(Engine::coreIndex("Drive"), -1);
}

TEST(ProductEngine, PreparePublishesTheCoresValuesIntoTheParameters)
{
    EngineModule module;
    Engine engine(&module);
    engine.init();
    // Values the core takes behind the parameters' backs, as a program of its own would give them.
    engine.getLimiter().setParameter(5, 0.25f);
    // Index 5 is Threshold and index 1 is Link. Both are changed in the core alone, so the
    // parameters differ from it until prepare runs.
    engine.getLimiter().setParameter(1, 1.0f);
    engine.prepare();
    EXPECT_EQ(module.parameter("Threshold").getNormalized(), 0.25f);
    // The engine's threshold follows the published value: -60 + 63 * 0.25 = -44.25 dB.
    EXPECT_NEAR(engine.getThreshold(), -44.25f, 1e-4f);
    // Link is no float: its value reaches the core through its messages only.
    EXPECT_EQ(module.parameter("Link").getNormalized(), 0.0f);
}

TEST(ProductEngine, ABlockLongerThanTheRoomIsRenderedInParts)
{
    // One engine renders 3000 frames at once, its twin the same in parts of its room.
    EngineModule module, twinModule;
    // Both modules get the same values before their engines are built, so the twins start from the
    // same state.
    for (EngineModule* m : {&module, &twinModule})
    {
        m->setNormalized("Drive", 0.4f);
        m->setBool("Compare", true);
    }
    Engine engine(&module), twin(&twinModule);
    engine.init();
    twin.init();
    // The split below uses this size, so the engine must still have its initial room: setBlockSize
    // must not have been called yet.
    ASSERT_EQ(engine.getBlockRoom(), Engine::initialBlockSize);
    const test::DrumSignal signal = test::drums(48000, 3000, -1.0f);
    HostBuffers whole(2, 2, 3000);
    whole.load(signal.left, signal.right, 0, 3000);
    whole.render(engine, 3000);
    std::vector<float> left, right;
    for (int32_t first = 0; first < 3000; first += Engine::initialBlockSize)
    {
        // The last part is shorter when the room does not divide 3000. Its buffers are made
        // exactly that long, so that their whole output can be appended.
        const int32_t n = std::min(Engine::initialBlockSize, 3000 - first);
        HostBuffers part(2, 2, n);
        part.load(signal.left, signal.right, size_t(first), n);
        part.render(twin, n);
        left.insert(left.end(), part.output(0).begin(), part.output(0).end());
        right.insert(right.end(), part.output(1).begin(), part.output(1).end());
    }
    // Exact equality also covers the seams between parts, where the state of the Drive and Compare
    // stages has to carry over.
    EXPECT_EQ(whole.output(0), left);
    EXPECT_EQ(whole.output(1), right);

    // A larger block size gives room for it.
    engine.setBlockSize(3000);
    EXPECT_GE(engine.getBlockRoom(), 3000);
    engine.setBlockSize(64);
    // Asking for a smaller block must not shrink the room.
    EXPECT_GE(engine.getBlockRoom(), 3000);
}

TEST(ProductEngine, RenderingNeitherAllocatesNorFrees)
{
    EngineModule module;
    module.setNormalized("Drive", 0.5f);
    module.setBool("Compare", true);
    Engine engine(&module);
    engine.init();
    engine.setBlockSize(256);
    HostBuffers host(2, 2, 4096);
    const test::DrumSignal signal = test::drums(48000, 4096, -1.0f);
    host.load(signal.left, signal.right, 0, 4096);
    // The counter lives just around the render, so loading, parameter changes and setBlockSize may
    // allocate without being counted.
    auto renderQuietly = [&](int32_t frames) {
        const test::AllocationCounter counter;
        host.render(engine, frames);
        EXPECT_EQ(counter.getAllocations(), 0) << frames;
        EXPECT_EQ(counter.getFrees(), 0) << frames;
    };
    renderQuietly(256);
    // This is sixteen times the block size set above, so the path for overlong blocks is covered
    // as well.
    renderQuietly(4096);
    // New buffers are taken over by the next block, the old ones freed here.
    engine.setBlockSize(4096);
    renderQuietly(4096);
    module.setBool("Bypass", true);
    renderQuietly(100);
    engine.idle();
    // A block of no frames after idle must leave the heap alone too.
    renderQuietly(0);
}

} // namespace
