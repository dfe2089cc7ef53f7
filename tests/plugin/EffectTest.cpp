/*
 * Exercises the behaviour that effects inherit: change detection in the setters, notification,
 * channel pairing, activation, the id-to-object table and the sample rate lookup. ProbeEffect
 * stands in for a real effect; it counts update() calls, records the channels it is handed and
 * returns scripted results, so a test can see what the base class does around its overrides.
 * Settings flow from a setter through update() to the listeners, and audio flows from the
 * pin-level process down to the per-channel one.
 */
#include "plugin/audio/Effect.h"

#include "tests/support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace
{

using namespace zevo;
using test::Channel;
using test::Listener;

// Counts its updates; its per-channel process answers the results it is given, in turn.
class ProbeEffect : public Effect
{
public:
    using Effect::Effect;
    using Effect::process;

    // Forwards to the base after counting, because it is Effect::update() that reaches the
    // listeners.
    void update() override
    {
        ++updates;
        Effect::update();
    }
    // Keeps the addresses of the channels, not their contents, so tests can check which input was
    // paired with which output. Once the scripted results run out it answers the input length, a
    // non-negative result like that of a successful effect.
    int32_t process(const Channel& input, Channel& output) override
    {
        seen.push_back({&input, &output});
        const int32_t result = results.empty() ? input.getLength() : results.front();
        if (!results.empty())
            results.pop_front();
        return result;
    }
    bool start() override { return startAnswer; }
    bool stop() override { return stopAnswer; }

    int updates = 0;
    std::deque<int32_t> results;
    std::vector<std::pair<const Channel*, Channel*>> seen;
    bool startAnswer = false;
    bool stopAnswer = false;
};

TEST(Effect, FreshEffectDefaults)
{
    ProbeEffect effect;
    EXPECT_EQ(effect.getFlags(), 0u);
    EXPECT_EQ(effect.getSampleRate(), 44100);
    EXPECT_EQ(effect.getBlockSize(), 1024);
    EXPECT_EQ(effect.getValueA(), 1.0f);
    EXPECT_EQ(effect.getValueB(), 1.0f);
    EXPECT_EQ(effect.getLatency(), 0);
    EXPECT_FALSE(effect.isRunning());
    Channel channel = test::holding({1, 2});
    // Preparing returns 0 and leaves the channel's two samples in place.
    EXPECT_EQ(effect.prepareOutput(channel), 0);
    EXPECT_EQ(channel.getLength(), 2);
}

TEST(Effect, SettersNotifyOnlyOnChange)
{
    struct Case
    {
        uint32_t initial, mask;
        bool on;
        uint32_t flags;
        int updates;
    };
    // Switching on does nothing when at least one bit of the mask is already set: 2 with mask 6
    // stays 2, without an update. Switching off clears the whole mask, so 2 with mask 6 becomes 0.
    // Two bits set together, 0 to 6, cost a single update.
    for (const Case& c : {Case{1, 1, true, 1, 0}, Case{1, 1, false, 0, 1}, Case{0, 1, false, 0, 0},
                          Case{0, 6, true, 6, 1}, Case{2, 6, true, 2, 0}, Case{2, 6, false, 0, 1}})
    {
        ProbeEffect effect;
        effect.setFlags(c.initial, true);
        // Setting up the initial flags may itself cause an update, which must not be counted.
        effect.updates = 0;
        effect.setFlags(c.mask, c.on);
        EXPECT_EQ(effect.getFlags(), c.flags) << c.initial << " " << c.mask << " " << c.on;
        EXPECT_EQ(effect.updates, c.updates) << c.initial << " " << c.mask << " " << c.on;
    }

    ProbeEffect effect;
    effect.setSampleRate(44100);
    effect.setBlockSize(1024);
    effect.setValueA(1.0f);
    EXPECT_EQ(effect.updates, 0);
    effect.setSampleRate(48000);
    effect.setBlockSize(64);
    effect.setValueB(0.5f);
    EXPECT_EQ(effect.updates, 3);
    // NAN is unequal even to itself, so the second identical call is a change again: 3 + 2 = 5
    // updates.
    effect.setValueA(NAN);
    effect.setValueA(NAN);
    EXPECT_EQ(effect.updates, 5);
    EXPECT_TRUE(std::isnan(effect.getValueA()));
}

TEST(Effect, UpdateTellsTheListeners)
{
    ProbeEffect effect;
    Listener listener;
    listener.tuneIn(&effect);
    effect.setFlags(Effect::bypassFlag, true);
    EXPECT_EQ(listener.received, (std::vector<Listener::Entry>{{PluginMessage::kindCode, 4}}));
    EXPECT_TRUE(effect.isBypassed());
}

TEST(Effect, PinProcessPairsTheChannelsAndKeepsOnlyErrors)
{
    struct Case
    {
        std::deque<int32_t> results;
        int32_t expected;
    };
    // Positive sample counts are dropped and become 0. With two errors the first wins, so -7 and
    // -2 give -7. The second channel is processed even after the first has failed, which is why
    // two calls are expected in each case.
    for (const Case& c : {Case{{64, -3}, -3}, Case{{64, 64}, 0}, Case{{-7, -2}, -7}})
    {
        ProbeEffect effect;
        effect.results = c.results;
        IOPinStereo input, output;
        EXPECT_EQ(effect.process(input, output), c.expected);
        ASSERT_EQ(effect.seen.size(), 2u);
        EXPECT_EQ(effect.seen[1].first, input.getChannel(1));
        EXPECT_EQ(effect.seen[1].second, output.getChannel(1));
    }

    ProbeEffect inPlace;
    IOPinStereo pin;
    inPlace.processInPlace(pin);
    // In place, the same channel object serves as input and output, so a per-channel process must
    // cope with the two being identical.
    EXPECT_EQ(inPlace.seen[0].first, inPlace.seen[0].second);
}

TEST(Effect, ANarrowerOutputPinGetsOnlyTheChannelsItHas)
{
    ProbeEffect effect;
    IOPinStereo input;
    IOPinMono output;
    EXPECT_EQ(effect.process(input, output), 0);
    // The stereo input's second channel has no partner in the mono output, so process is called
    // once.
    EXPECT_EQ(effect.seen.size(), 1u);
}

TEST(Effect, ActivationFollowsStartAndStop)
{
    ProbeEffect effect;
    EXPECT_FALSE(effect.deactivate());
    // start() answers false here, and a failed start leaves the effect not running.
    effect.activate();
    EXPECT_FALSE(effect.isRunning());

    effect.startAnswer = true;
    effect.activate();
    EXPECT_TRUE(effect.isRunning());
    EXPECT_FALSE(effect.deactivate()); // stop failed: still running
    EXPECT_TRUE(effect.isRunning());
    effect.stopAnswer = true;
    EXPECT_TRUE(effect.deactivate());
    EXPECT_FALSE(effect.isRunning());
}

TEST(Effect, ObjectsByIdAreKeptNotOwned)
{
    ProbeEffect effect;
    // Both objects live on the stack, so an effect that deleted a replaced or removed one would
    // corrupt memory.
    int first = 1, second = 2;
    EXPECT_EQ(effect.findObject(5), nullptr);
    effect.setObject(5, &first);
    effect.setObject(5, &second);
    EXPECT_EQ(effect.findObject(5), &second);
    effect.removeObject(5);
    EXPECT_EQ(effect.findObject(5), nullptr);
}

TEST(Effect, HostSampleRateComesFromThePluginAbove)
{
    ProbeEffect orphan;
    // With no plugin among its parents the effect falls back to 44100.
    EXPECT_EQ(orphan.getHostSampleRate(), 44100.0f);

    test::RatePlugin plugin(96000);
    // The plugin sits two levels up, with a plain Radio in between, so the lookup has to climb
    // past the direct parent.
    Radio module(&plugin);
    ProbeEffect effect(&module);
    EXPECT_EQ(effect.getHostSampleRate(), 96000.0f);
}

class NullStereo : public StereoEffect
{
public:
    // The answers 1 and 2 differ from the 0 expected below, so a single-channel call wrongly
    // routed to either overload would show.
    int32_t processStereo(IOPin&) override { return 1; }
    int32_t processStereo(const IOPin&, IOPin&) override { return 2; }
};

TEST(Effect, AStereoEffectLeavesSingleChannelsAlone)
{
    NullStereo effect;
    Channel channel = test::holding({0.5f, 0.25f});
    EXPECT_EQ(effect.processInPlace(channel), 0);
    EXPECT_EQ(test::valid(channel), (std::vector<float>{0.5f, 0.25f}));
}

} // namespace
