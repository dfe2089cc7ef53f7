/*
 * Checks how pins are grouped into the input and output sides of a configuration. A side numbers
 * its channels across its pins in order, and copies of a configuration share the same pins through
 * a reference count. Comparison is strict between sides and loose between whole configurations,
 * where only channel counts matter.
 */
#include "plugin/audio/IOConfig.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using namespace zevo;

TEST(IOConfig, SidesCompareByPinTypesConfigurationsByChannelCounts)
{
    const IOPinConfig stereoSide(IOPin::stereo, 1);
    const IOPinConfig twoMono(IOPin::mono, 2);
    EXPECT_FALSE(stereoSide == twoMono);
    EXPECT_TRUE(stereoSide == IOPinConfig(2, 1));
    // Two mono pins and one stereo pin both make 2 inputs, which is enough for configurations to
    // be equal.
    EXPECT_TRUE(IOConfig(stereoSide, stereoSide) == IOConfig(twoMono, stereoSide));
    EXPECT_FALSE(IOConfig(1, 2) == IOConfig(2, 2));
}

TEST(IOConfig, KindsAndChannelCountsPickThePins)
{
    struct Case
    {
        int32_t kind;
        int32_t channels;
        const char* text;
    };
    // 1 and 2 give mono and stereo; the other numbers tried here, 6, 4 and 0, all end up as 5.1.
    for (const Case& c : {Case{1, 1, "mono/mono"}, Case{2, 2, "stereo/stereo"}, Case{6, 6, "5.1/5.1"},
                          Case{4, 6, "5.1/5.1"}, Case{0, 6, "5.1/5.1"}})
    {
        const IOPinConfig side(c.kind, 2);
        EXPECT_EQ(side.getChannelCount(), 2 * c.channels) << c.kind;
        EXPECT_EQ(side.toString(), c.text) << c.kind;
        EXPECT_EQ(side.getTypedPinCount(), 2);
    }
    EXPECT_EQ(IOConfig(1, 2).toString(), "mono/stereo");
    EXPECT_EQ(IOConfig().toString(), "/");
    EXPECT_EQ(IOPinConfig().toString(), "");
}

TEST(IOConfig, ChannelsAreCountedAcrossThePins)
{
    IOPinConfig side(IOPin::mono, 1);
    side.addPin(IOPin::stereo);
    EXPECT_EQ(side.toString(), "mono/stereo");
    EXPECT_EQ(side.getChannelCount(), 3);
    EXPECT_EQ(side.getChannel(0), side.getPin(0)->getChannel(0));
    // Channel 0 is the mono pin's, so channel 2 is the second one of the stereo pin.
    EXPECT_EQ(side.getChannel(2), side.getPin(1)->getChannel(1));
    EXPECT_EQ(side.getChannel(3), nullptr);
    EXPECT_EQ(side.getPin(2), nullptr);

    float host[16] = {};
    EXPECT_TRUE(side.setChannel(2, IOPin::Channel(16, host)));
    // The argument here is a speaker number, not an index: 3 is the stereo pin's right channel.
    EXPECT_EQ(side.getPin(1)->getChannelData(3), host);
    EXPECT_FALSE(side.setChannel(3, IOPin::Channel(16, host)));

    side.setLength(9);
    EXPECT_EQ(side.getChannel(2)->getLength(), 9);
    EXPECT_EQ(side.getChannel(0)->getLength(), 0); // an empty channel holds nothing
}

TEST(IOConfig, CopiesShareThePinsAndTheLastOneDeletesThem)
{
    auto first = std::make_unique<IOConfig>(2, 2);
    IOConfig copy(*first);
    IOPin* pin = first->getInputs().getPin(0);
    first.reset();
    EXPECT_EQ(copy.getInputs().getPin(0), pin);
    EXPECT_EQ(pin->getTypeName(), "stereo"); // still alive; freed with the copy (checked by the sanitizer)

    IOConfig assigned;
    assigned = copy;
    EXPECT_EQ(assigned.getOutputs().getPin(0), copy.getOutputs().getPin(0));
    // The first configuration has let go, so just the copy and the assigned one are counted.
    EXPECT_EQ(assigned.getInputs().getRefCount(), 2);
}

} // namespace
