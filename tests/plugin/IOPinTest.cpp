/*
 * Checks the mono, stereo and 5.1 pins, which group channels and convert between layouts. Copying,
 * mixing and appending choose what to do by the type of the source pin, and a source that a pin
 * can't convert leaves the target as it was. The helpers fill target and source with different
 * multiples, so a result tells which channels it came from. Channels are reached either by index
 * or by speaker number, and the two numberings differ.
 */
#include "plugin/audio/IOPin.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using namespace zevo;
using Channel = IOPin::Channel;

// A one-channel pin of any type number, for the rows of types that no framework pin has.
class TypedPin : public IOPin
{
public:
    // The base gets a null channel and the buffer is allocated afterwards, so this pin has samples
    // to offer that a target could take by mistake.
    explicit TypedPin(int32_t type) : IOPin(type, {nullptr}) { channels_[0].allocate(16); }
    std::unique_ptr<IOPin> clone() const override { return std::make_unique<TypedPin>(getType()); }
    int32_t getChannelCount() const override { return 1; }
    void copyFrom(const IOPin&) override {}
    void mixFrom(const IOPin&) override {}
    bool appendAt(const IOPin&) override { return true; }
    int32_t getChannelIndexForSpeaker(int32_t) const override { return 0; }
};

// The framework's pin for the three kinds, a bare pin of any other type.
std::unique_ptr<IOPin> makePin(int32_t kind)
{
    if (kind == IOPin::mono || kind == IOPin::stereo || kind == IOPin::surround51)
        return makeIOPin(kind);
    return std::make_unique<TypedPin>(kind);
}

// A pin whose channel i holds length samples of base × (i + 1), in buffers of 16.
std::unique_ptr<IOPin> filledPin(int32_t kind, float base, int32_t length = 4)
{
    auto pin = makePin(kind);
    for (int32_t i = 0; i < pin->getChannelCount(); ++i)
    {
        Channel* channel = pin->getChannel(i);
        channel->allocate(16);
        // Fills the whole buffer and not just the valid length, so tests can see whether samples
        // beyond it were written.
        std::fill(channel->getData(), channel->getData() + 16, base * float(i + 1));
        channel->setLength(length);
    }
    return pin;
}

std::vector<float> firstSamples(const IOPin& pin)
{
    std::vector<float> values;
    for (int32_t i = 0; i < pin.getChannelCount(); ++i)
        values.push_back(pin.getChannel(i)->getData()[0]);
    return values;
}

TEST(IOPin, CopyAndMixDispatchOnTheSourceType)
{
    struct Case
    {
        int32_t target, source;
        bool mix;
        std::vector<float> expected;
    };
    // Targets start at 10, 20, 30 and so on, sources at 1, 2, 3. Copying stereo to 5.1 clears the
    // other four channels, while mixing leaves them: 11, 22, 30, 40, 50, 60. A mono source goes to
    // each channel of the target. Results that are still 10, 20 and so on belong to sources the
    // target does not convert, such as 5.1 to stereo.
    const Case cases[] = {
        {1, 1, false, {1}},
        {1, 2, false, {3}}, // left + right, no pan law
        {1, 3, false, {10}},
        {1, 4, false, {10}},
        {2, 1, false, {1, 1}},
        {2, 2, false, {1, 2}},
        {2, 3, false, {10, 20}},
        {2, 4, false, {10, 20}},
        {3, 1, false, {1, 1, 1, 1, 1, 1}},
        {3, 2, false, {1, 2, 0, 0, 0, 0}},
        {3, 3, false, {1, 2, 3, 4, 5, 6}},
        {3, 4, false, {10, 20, 30, 40, 50, 60}},
        {1, 1, true, {11}},
        {1, 2, true, {13}},
        {1, 3, true, {10}},
        {2, 1, true, {11, 21}},
        {2, 2, true, {11, 22}},
        {2, 3, true, {10, 20}},
        {2, 4, true, {10, 20}},
        {3, 1, true, {11, 21, 31, 41, 51, 61}},
        {3, 2, true, {11, 22, 30, 40, 50, 60}},
        {3, 3, true, {11, 22, 33, 44, 55, 66}},
        {3, 4, true, {10, 20, 30, 40, 50, 60}},
    };
    for (const Case& c : cases)
    {
        auto target = filledPin(c.target, 10.0f);
        const auto source = filledPin(c.source, 1.0f);
        if (c.mix)
            target->mixFrom(*source);
        else
            target->copyFrom(*source);
        EXPECT_EQ(firstSamples(*target), c.expected)
            << (c.mix ? "mix " : "copy ") << c.target << " <- " << c.source;
    }
}

TEST(IOPin, AppendDispatchesOnTheSourceTypeAndReportsRoomOnEveryChannel)
{
    struct Case
    {
        int32_t target, source;
        int32_t held;
        bool room;
        std::vector<float> appended; // sample 10 of each channel afterwards
    };
    // Targets hold negative values, so a negative sample 10 was not written. Mono takes just the
    // left channel when appending stereo, giving 1, where copying would sum to 3. Sources that
    // don't convert write nothing and still report room. With 12 held, 4 more fill the 16 exactly,
    // which already counts as no room.
    const Case cases[] = {
        {1, 1, 10, true, {1}},
        {1, 2, 10, true, {1}},
        {1, 3, 10, true, {-1}},
        {2, 1, 10, true, {1, 1}},
        {2, 2, 10, true, {1, 2}},
        {2, 2, 12, false, {-1, -2}},
        {3, 1, 10, true, std::vector<float>(6, 1)},
        {3, 3, 10, true, {1, 2, 3, 4, 5, 6}},
        {2, 4, 10, true, {-1, -2}},
    };
    for (const Case& c : cases)
    {
        auto target = filledPin(c.target, -1.0f, c.held);
        const auto source = filledPin(c.source, 1.0f, 4);
        EXPECT_EQ(target->appendAt(*source), c.room) << c.target << " <- " << c.source;
        std::vector<float> tenth;
        for (int32_t i = 0; i < target->getChannelCount(); ++i)
            tenth.push_back(target->getChannel(i)->getData()[10]);
        EXPECT_EQ(tenth, c.appended) << c.target << " <- " << c.source;
    }

    // One full channel is enough to report no room.
    auto stereo = filledPin(2, -1.0f, 10);
    stereo->getChannel(0)->setLength(12);
    EXPECT_FALSE(stereo->appendAt(*filledPin(2, 1.0f, 4)));
    // The right channel still got its 4 samples, 10 + 4 = 14, although the left one had filled up.
    EXPECT_EQ(stereo->getChannel(1)->getLength(), 14);
}

TEST(IOPin, SpeakersAddressChannels)
{
    struct Case
    {
        int32_t kind, speaker, index;
    };
    // Speaker 7 is taken like 3, the right channel. For 5.1 the order differs from the index:
    // speaker 0 is channel 3, and speaker 3 is channel 1. A speaker without a channel of its own
    // falls back to channel 0, as 6 does in 5.1 and 0 in stereo.
    for (const Case& c : {Case{1, 3, 0}, Case{1, 7, 0}, Case{2, 1, 0}, Case{2, 3, 1}, Case{2, 7, 1},
                          Case{2, 0, 0}, Case{3, 0, 3}, Case{3, 1, 0}, Case{3, 2, 2}, Case{3, 3, 1},
                          Case{3, 7, 1}, Case{3, 4, 4}, Case{3, 5, 5}, Case{3, 6, 0}})
    {
        auto pin = filledPin(c.kind, 1.0f);
        EXPECT_EQ(pin->getChannelIndexForSpeaker(c.speaker), c.index) << c.kind << "/" << c.speaker;
        EXPECT_EQ(pin->getChannelForSpeaker(c.speaker), pin->getChannel(c.index));
        EXPECT_EQ(pin->getChannelData(c.speaker), pin->getChannel(c.index)->getData());
    }
}

TEST(IOPin, TypesNamesAndChannelCounts)
{
    struct Case
    {
        int32_t kind;
        const char* name;
        int32_t channels;
    };
    // Type 4 is the bare test pin, which shows that a type without a name gives an empty one.
    for (const Case& c : {Case{1, "mono", 1}, Case{2, "stereo", 2}, Case{3, "5.1", 6}, Case{4, "", 1}})
    {
        const auto pin = makePin(c.kind);
        EXPECT_EQ(pin->getTypeName(), c.name);
        EXPECT_EQ(pin->getChannelCount(), c.channels);
        const auto copy = pin->clone();
        EXPECT_EQ(copy->getType(), c.kind);
        EXPECT_EQ(copy->getChannelCount(), c.channels);
    }
}

TEST(IOPin, ChannelsOutsideThePinAreRefused)
{
    IOPinStereo pin;
    EXPECT_EQ(pin.getChannel(2), nullptr);
    EXPECT_EQ(pin.getChannel(-1), nullptr);
    EXPECT_FALSE(pin.setChannel(2, Channel()));
    // The temporary allocates 16 samples for the 8 asked for, and the pin's channel still has that
    // size once the temporary is gone.
    EXPECT_TRUE(pin.setChannel(1, Channel(8, nullptr)));
    EXPECT_EQ(pin.getChannel(1)->getSize(), 16);
}

TEST(IOPin, ConstructionTakesViewsAndTheShortestLength)
{
    Channel left(128, nullptr), right(128, nullptr);
    left.setLength(100);
    right.setLength(80);
    const IOPinStereo stereo(&left, &right);
    EXPECT_EQ(stereo.getChannel(0)->getData(), left.getData());
    // Both channels take the shorter of 100 and 80. The pin has its own views, so the length of
    // the caller's left channel stays at 100.
    EXPECT_EQ(stereo.getChannel(0)->getLength(), 80);
    EXPECT_EQ(stereo.getChannel(1)->getLength(), 80);
    EXPECT_EQ(left.getLength(), 100);

    const IOPinMono mono(&left);
    EXPECT_EQ(mono.getLength(), 100);
    const IOPinSurround51 surround(&left, &right);
    EXPECT_EQ(surround.getChannel(2)->getData(), nullptr);
    // The four channels not given are empty and bring the common length down to 0.
    EXPECT_EQ(surround.getLength(), 0);
}

TEST(IOPin, BlockSizeReallocatesOnlyWhatIsTooSmall)
{
    float host[64] = {};
    IOPinStereo pin;
    pin.getChannel(0)->allocate(128);
    pin.setChannelBuffer(3, host, 64);
    const float* left = pin.getChannelData(1);
    // The left buffer of 128 is large enough and merely gets the size 100. The right channel
    // points at 64 outside samples, so it gets a buffer of its own, whose size is the rounded 112.
    pin.setBlockSize(100);
    EXPECT_EQ(pin.getChannelData(1), left);
    EXPECT_EQ(pin.getChannel(0)->getSize(), 100);
    EXPECT_NE(pin.getChannelData(3), host);
    EXPECT_EQ(pin.getChannel(1)->getSize(), 112);
    EXPECT_EQ(pin.getSize(), 100);
}

TEST(IOPin, SetChannelBufferPointsAtOutsideSamplesAndKeepsTheLengthWithin)
{
    float host[8] = {};
    IOPinStereo pin;
    pin.getChannel(1)->allocate(32);
    pin.getChannel(1)->setLength(20);
    // Speaker 7 leads to the right channel. Its length of 20 would reach past the 8 outside
    // samples, so it is cut to 8.
    EXPECT_TRUE(pin.setChannelBuffer(7, host, 8));
    EXPECT_EQ(pin.getChannelData(3), host);
    EXPECT_FALSE(pin.getChannel(1)->isOwner());
    EXPECT_EQ(pin.getChannel(1)->getSize(), 8);
    EXPECT_EQ(pin.getChannel(1)->getLength(), 8);
}

TEST(IOPin, GainAndDenormalsOverTheWholeSize)
{
    // Just 2 samples are valid here; the samples checked at 3, 4, 14 and 15 lie beyond them, as
    // both operations run over the whole size.
    auto pin = filledPin(2, 0.5f, 2);
    pin->getChannel(0)->getData()[15] = 1e-40f;
    pin->getChannel(1)->getData()[3] = -1e-40f;
    pin->getChannel(1)->getData()[4] = 1e-25f;
    pin->killDenormals();
    EXPECT_EQ(pin->getChannel(0)->getData()[15], 0.0f);
    EXPECT_EQ(pin->getChannel(0)->getData()[0], 0.5f);
    EXPECT_EQ(pin->getChannel(1)->getData()[3], 0.0f);
    // Tiny normal samples don't come back exact: 1e-25 becomes 2^-83, about 1.03398e-25, as it
    // would by adding a much larger number and taking it away again.
    EXPECT_NEAR(pin->getChannel(1)->getData()[4], 1.03398e-25f, 1e-30f);

    pin->applyGain(2.0f);
    EXPECT_EQ(pin->getChannel(0)->getData()[14], 1.0f);
    EXPECT_EQ(pin->getChannel(1)->getData()[0], 2.0f);
}

TEST(IOPin, AddAndCopyChannelsPairByIndex)
{
    auto target = filledPin(2, 10.0f);
    const auto source = filledPin(2, 1.0f);
    // Channels are paired by index, giving 10 + 1 and 20 + 2; the copy below then replaces these
    // sums with the source's samples.
    target->addChannels(*source);
    EXPECT_EQ(firstSamples(*target), (std::vector<float>{11, 22}));
    target->copyChannels(*source);
    EXPECT_EQ(firstSamples(*target), (std::vector<float>{1, 2}));
    EXPECT_EQ(target->getLength(), 4);
}

} // namespace
