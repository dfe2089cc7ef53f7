// What professional hosts and plug-in validators check of a plug-in, on the product through the binding.

#include "documents/Parameter.h"
#include "plugin/host/RTASParameter.h"
#include "tests/limiter/shared/ProductFixtures.h"
#include "tests/support/AllocationHook.h"
#include "tests/support/LockHook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>

namespace
{

using namespace zevo;
using namespace zevo::test;
using platform::EffectFormat;

// A preset that works hard: a low threshold, Drive, a short release.
const char* const hotPreset = "Loud Master";

class ValidationTest : public ProductTest
{
};

// Zero passes, since it is not classed as subnormal; NaN, infinity and a value such as 1e-40 fail.
bool clean(const Stereo& output)
{
    for (const auto& channel : output)
        for (float sample : channel)
            if (!std::isfinite(sample) || std::fpclassify(sample) == FP_SUBNORMAL)
                return false;
    return true;
}

// Reads the parameter behind the control, so tests can compare it with the host's integer value. A
// control of another type makes the reference cast throw.
float normalizedOf(platform::HostedProcess& process, int32_t control)
{
    return dynamic_cast<RTASParameter&>(*process.getControl(control)).getParameter()->getNormalized();
}

// Takes both channels together and gives 0 for no samples. A NaN never wins the comparison, so it
// goes unnoticed here; clean() is what catches it.
float peakOf(const Stereo& signal)
{
    float peak = 0.0f;
    for (const auto& channel : signal)
        for (float sample : channel)
            peak = std::max(peak, std::fabs(sample));
    return peak;
}

TEST_F(ValidationTest, EveryRateAndBlockGivesFiniteOutputWithoutDenormals)
{
    for (int32_t rate : {44100, 48000, 96000, 192000})
    {
        const Stereo input = drumSignal(rate, rate / 5);
        for (int32_t block : {1, 32, 64, 512, 4096})
            for (bool hot : {false, true})
            {
                // Set before the instance is made, so that the instance starts out under the block
                // size it will be rendered with.
                productHost().quantum = block;
                auto process = makeInstance(EffectFormat::realTime, rate);
                ASSERT_NE(process, nullptr);
                if (hot)
                    selectPreset(*process, hotPreset);
                // A single size repeats until the signal ends, and the last block takes the rest:
                // 8820 frames in blocks of 4096 run as 4096, 4096 and 628.
                const Stereo output = renderRealTime(*process, input, {block});
                EXPECT_TRUE(clean(output)) << rate << " Hz, blocks of " << block << (hot ? ", hot" : "");
                // Silence would pass clean(), so the output must also be audible.
                EXPECT_GT(peakOf(output), 0.1f) << rate << " " << block;
            }
        // A host block larger than the block size in force.
        productHost().quantum = 64;
        auto process = makeInstance(EffectFormat::realTime, rate);
        EXPECT_TRUE(clean(renderRealTime(*process, input, {1500}))) << rate;
    }
}

TEST_F(ValidationTest, TheOutputIsTheSameWhateverTheBlockPartition)
{
    const Stereo input = drumSignal(48000, 48000);
    for (bool hot : {false, true})
    {
        auto reference = makeInstance(EffectFormat::realTime, 48000);
        auto other = makeInstance(EffectFormat::realTime, 48000);
        if (hot)
        {
            selectPreset(*reference, hotPreset);
            selectPreset(*other, hotPreset);
        }
        // Fixed seeds repeat the same partition on every run, so a failure can be reproduced.
        // Sizes up to 1300 also cross the quantum of 512.
        std::mt19937 random(hot ? 7 : 3);
        std::vector<int32_t> blocks;
        for (int i = 0; i < 400; ++i)
            blocks.push_back(std::uniform_int_distribution<int32_t>(1, 1300)(random));
        // Drive ramps from block to block: both start once its ramp is done.
        for (auto* process : {reference.get(), other.get()})
            renderRealTime(*process, Stereo(2, std::vector<float>(1024, 0.0f)), {1024});
        // Exact equality, with no tolerance: both instances had the same preset and the same
        // silent lead-in, so a difference can come only from where the blocks were split.
        EXPECT_EQ(renderRealTime(*reference, input, {512}), renderRealTime(*other, input, blocks)) << hot;
    }
}

TEST_F(ValidationTest, TheReportedLatencyIsTheTrueDelay)
{
    for (int32_t rate : {44100, 96000})
        for (const char* lookAhead : {"0.5", "1", "5"})
        {
            const int32_t frames = rate / 2;
            Stereo impulse(2, std::vector<float>(size_t(frames), 0.0f));
            // 3001 is not a multiple of 512, so the impulse falls inside a block (5 * 512 + 441)
            // and a delay rounded to whole blocks would show.
            const int32_t at = 3001;
            impulse[0][at] = impulse[1][at] = 0.25f;

            auto offline = makeInstance(EffectFormat::offline, rate);
            set(*offline, "Look Ahead", lookAhead);
            // The offline output is aligned with the input, so the peak must stay at 3001 however
            // long the look-ahead is.
            const Stereo dropped = renderOffline(*offline, impulse);
            const auto peak = std::max_element(dropped[0].begin(), dropped[0].end(),
                                               [](float a, float b) { return std::fabs(a) < std::fabs(b); });
            EXPECT_EQ(peak - dropped[0].begin(), at) << rate << " Hz, " << lookAhead << " ms";
            // The impulse of 0.25 must come through almost at its own level, not merely as the
            // largest of some tiny samples.
            EXPECT_GT(std::fabs(*peak), 0.2f);

            auto realTime = makeInstance(EffectFormat::realTime, rate);
            set(*realTime, "Look Ahead", lookAhead);
            const int32_t latency = latencyOf(*realTime);
            EXPECT_EQ(latency, latencyOf(*offline));
            const Stereo delayed = renderRealTime(*realTime, impulse, {512});
            const auto late = std::max_element(delayed[1].begin(), delayed[1].end(),
                                               [](float a, float b) { return std::fabs(a) < std::fabs(b); });
            // Real-time output keeps the delay: a reported latency of 100 would put the peak at
            // 3101. This looks at the right channel, the offline check at the left.
            EXPECT_EQ(late - delayed[1].begin(), at + latency) << rate << " Hz, " << lookAhead << " ms";
        }
}

TEST_F(ValidationTest, TheStateComesBackByteForByte)
{
    auto process = makeInstance(EffectFormat::realTime, 48000);
    for (int round = 0; round < 2; ++round)
    {
        // In round 0 the saved state equals that of any new instance, so a load that did nothing
        // would match too; round 1 saves a preset's state to rule that out.
        if (round == 1)
            selectPreset(*process, hotPreset);
        const std::vector<uint8_t> saved = saveState(*process);
        auto fresh = makeInstance(EffectFormat::realTime, 48000);
        fresh->setChunk(stateChunk, saved.data(), int32_t(saved.size()));
        EXPECT_EQ(saveState(*fresh), saved) << round;
    }
}

TEST_F(ValidationTest, TwoHundredRandomStatesRoundTrip)
{
    auto process = makeInstance(EffectFormat::realTime, 48000);
    int16_t count = 0;
    process->getControlCount(count);
    std::vector<int32_t> automatable;
    for (int32_t id = 1; id <= count; ++id)
        if (process->getControl(id)->isAutomatable())
            automatable.push_back(id);
    // Keeps the loops below from passing with few or no controls to test.
    ASSERT_GE(automatable.size(), 9u);
    std::mt19937 random(200);
    std::uniform_int_distribution<int32_t> anyValue(INT32_MIN, INT32_MAX);
    for (int round = 0; round < 200; ++round)
    {
        for (int32_t id : automatable)
            process->updateControlValue(id, anyValue(random));
        const std::vector<uint8_t> saved = saveState(*process);
        // The state is saved by a real-time instance and loaded by an offline one, so it must
        // carry over between formats.
        auto fresh = makeInstance(EffectFormat::offline, 48000);
        fresh->setChunk(stateChunk, saved.data(), int32_t(saved.size()));
        ASSERT_EQ(saveState(*fresh), saved) << round;
        for (int32_t id : automatable)
        {
            // The parameters are where they were, and the new instance's host values follow them.
            EXPECT_EQ(normalizedOf(*fresh, id), normalizedOf(*process, id)) << round << " " << id;
            // Compared with the value derived from the parameter, not with the random number sent,
            // which the parameter need not hold exactly.
            EXPECT_EQ(fresh->getControl(id)->getValue(), RTASParameter::normalizedToControl(normalizedOf(*fresh, id)))
                << round << " " << id;
        }
    }
}

TEST_F(ValidationTest, AThousandDamagedChunksAreRefusedAndChangeNothing)
{
    auto process = makeInstance(EffectFormat::realTime, 48000);
    selectPreset(*process, hotPreset);
    // The damaged chunks are made from this state while the process holds another, with its
    // Threshold at -2. A chunk that was loaded even in part would therefore show in the next save.
    const std::vector<uint8_t> good = saveState(*process);
    set(*process, "Threshold", "-2");
    const std::vector<uint8_t> current = saveState(*process);
    const int32_t changes = changesOf(*process);
    std::mt19937 random(1000);
    // Gives 0 to limit - 1. The limit must be at least 1, because limit - 1 would wrap around for
    // 0.
    auto pick = [&](size_t limit) { return std::uniform_int_distribution<size_t>(0, limit - 1)(random); };
    // Writes the size into the first four bytes, lowest byte first: 300 becomes 2C 01 00 00 in
    // hex.
    auto setSize = [](std::vector<uint8_t>& chunk, uint32_t size) {
        for (int i = 0; i < 4; ++i)
            chunk[size_t(i)] = uint8_t(size >> (8 * i));
    };
    for (int round = 0; round < 1000; ++round)
    {
        std::vector<uint8_t> chunk = good;
        int32_t capacity = int32_t(chunk.size());
        // The remainder by 5 picks the kind of damage and the parity of the round picks its
        // variant, so each of the five kinds gets 200 rounds, 100 of each parity.
        switch (round % 5)
        {
        case 0: // cut short, the size left as it was
            // Between 0 and one byte short of the whole, so even an empty chunk can occur.
            capacity = int32_t(pick(chunk.size()));
            chunk.resize(size_t(capacity));
            break;
        case 1: // a size that is not the chunk's
            // Odd rounds claim less than 56 bytes; even rounds claim 1 to 2^20 bytes more than
            // there are.
            setSize(chunk, round % 2 ? uint32_t(pick(56)) : uint32_t(chunk.size() + 1 + pick(1u << 20)));
            break;
        case 2: // another version or product
            // Hits one of bytes 4 to 7 in even rounds, 12 to 15 in odd ones. The XOR value is
            // never 0, so the byte really changes.
            chunk[4 + (round % 2) * 8 + pick(4)] ^= uint8_t(1 + pick(255));
            break;
        case 3: // the text cut short and the size telling so
        {
            // From 56 to two bytes short of the full size. The first 56 bytes stay whole and both
            // sizes agree, so only the unfinished text can give the chunk away.
            const size_t length = 56 + pick(chunk.size() - 57);
            chunk.resize(length);
            setSize(chunk, uint32_t(length));
            capacity = int32_t(length);
            break;
        }
        default:
        {
            // Markup that no longer closes: a NUL or a '<' in place of a markup byte, or a closing
            // tag's name changed. (A '<' turned into text would leave a document that is well formed.)
            std::vector<size_t> places;
            // Stopping two bytes early keeps at + 2 inside the chunk for the odd rounds, which
            // change the byte after "</".
            for (size_t i = 56; i + 2 < chunk.size(); ++i)
                if (round % 2 ? chunk[i] == '<' && chunk[i + 1] == '/'
                              : chunk[i] == '<' || chunk[i] == '>' || chunk[i] == '"' || chunk[i] == '=')
                    places.push_back(i);
            const size_t at = places[pick(places.size())];
            // Flipping 0x20 changes the case of a letter: "</dict>" becomes "</Dict>", which no
            // longer matches its opening tag. In even rounds a '<' always becomes NUL, because
            // writing '<' over it would change nothing.
            if (round % 2)
                chunk[at + 2] ^= 0x20;
            else
                chunk[at] = chunk[at] == '<' || pick(2) ? 0 : '<';
            break;
        }
        }
        process->setChunk(stateChunk, chunk.data(), capacity);
        // Both must hold: the saved bytes show that no value moved, and the change count that no
        // change was registered for the host.
        ASSERT_EQ(saveState(*process), current) << "round " << round;
        ASSERT_EQ(changesOf(*process), changes) << "round " << round;
        if (round % 100 == 99)
            platform::DialogService::instance().reset();
    }
}

TEST_F(ValidationTest, ControlValuesNormalisedValuesAndTextsRoundTrip)
{
    auto process = makeInstance(EffectFormat::realTime, 48000);
    int16_t count = 0;
    process->getControlCount(count);
    for (int32_t id = 1; id <= count; ++id)
    {
        platform::HostedControl* control = process->getControl(id);
        if (!control->isAutomatable())
            continue;
        char name[64];
        control->getName(name, sizeof name, 0);
        for (int step = 0; step <= 32; ++step)
        {
            // 33 values spread from INT32_MIN to INT32_MAX with both ends included; step 16 gives
            // -1. The product is formed in 64 bits, where it cannot overflow.
            const auto asked = int32_t(int64_t(INT32_MIN) + (int64_t(UINT32_MAX) * step) / 32);
            process->updateControlValue(id, asked);
            // The parameter's normalised value goes to a host value and back unchanged.
            const float normalized = normalizedOf(*process, id);
            // An int32 has more steps than a float has digits for, so the trip can be exact once
            // the result is narrowed to float.
            EXPECT_EQ(float(RTASParameter::controlToNormalized(RTASParameter::normalizedToControl(normalized))), normalized)
                << name << " " << asked;
            char text[64];
            control->getValueText(text, sizeof text, 0);
            // The text names the value it shows, and that value shows the same text.
            int32_t fromText = 0;
            std::string shown;
            ASSERT_TRUE(control->getValueForText(text, fromText, shown)) << name << " '" << text << "'";
            EXPECT_EQ(shown, text) << name;
            // The text may be rounded, so its value can differ from the one asked for. What must
            // hold is that applying it shows the same text again.
            process->updateControlValue(id, fromText);
            char again[64];
            control->getValueText(again, sizeof again, 0);
            EXPECT_STREQ(again, text) << name;
        }
    }
}

TEST_F(ValidationTest, TheRealTimeRenderAllocatesNothingAndTakesNoLock)
{
    for (const char* preset : {"", hotPreset})
    {
        auto process = makeInstance(EffectFormat::realTime, 48000);
        if (*preset)
            selectPreset(*process, preset);
        Stereo input = drumSignal(48000, 4800);
        Stereo output(2, std::vector<float>(4800));
        float* inputs[] = {input[0].data(), input[1].data()};
        float* outputs[] = {output[0].data(), output[1].data()};
        // Rendered once before counting, so that work done only on the first block is left out.
        process->asRealTime()->render(inputs, outputs, 512);
        set(*process, "Threshold", "-12");
        set(*process, "Drive", "40");
        // The counters start after the two parameter changes, so setting them is not counted, but
        // the renders that first meet the new values are.
        AllocationCounter allocations;
        LockCounter locks;
        // Covers a full quantum, a single frame and blocks larger than the quantum of 512. The
        // largest equals the buffers' 4800 frames; a longer one would run past them.
        for (int32_t frames : {512, 1, 64, 1500, 4800})
            process->asRealTime()->render(inputs, outputs, frames);
        EXPECT_EQ(allocations.getAllocations(), 0) << preset;
        EXPECT_EQ(allocations.getFrees(), 0) << preset;
        EXPECT_EQ(locks.getLocks(), 0) << preset;
    }
}

} // namespace
