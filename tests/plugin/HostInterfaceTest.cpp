/*
 * Checks how a host interface keeps its block size, sample rate and channel configuration in step.
 * The block size set on the host decides the size of the output buffers, whether it is set before
 * the configuration arrives or changed afterwards. A new sample rate goes out to listeners as a
 * system message, and accepted changes of rate or configuration are also seen in the log, which
 * the tests use to show that ignored requests leave no trace.
 */
#include "plugin/HostInterface.h"

#include "foundation/Message.h"
#include "tests/support/HostFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace zevo;

using TestHost = test::StandInHost;

class Listener : public Radio
{
public:
    // Cuts the connections here, while this class's receive and its list still exist; the base
    // destructor would run after both are gone.
    ~Listener() override { cutConnections(); }
    bool receive(Message& message) override
    {
        // Other kinds of message are left out of the list but still answered with true.
        if (const SystemMessage* system = message.as<SystemMessage>())
            received.push_back({system->getSource(), system->getId(), system->getValue().asInt64()});
        return true;
    }

    struct Received
    {
        Radio* source;
        int32_t id;
        int64_t rate;
    };
    std::vector<Received> received;
};

TEST(HostInterface, StartsWithoutChannelsAtTheDefaultRate)
{
    TestHost host;
    EXPECT_EQ(host.getBlockSize(), 0);
    EXPECT_EQ(host.getSampleRate(), 44100);
    EXPECT_EQ(host.getEditor(), nullptr);
    EXPECT_EQ(host.getParent(), nullptr);
    EXPECT_EQ(host.getIOConfig().getInputChannelCount(), 0);
    EXPECT_EQ(host.getIOConfig().getOutputChannelCount(), 0);

    Radio editor;
    host.setEditor(&editor);
    EXPECT_EQ(host.getEditor(), &editor);
}

TEST(HostInterface, ANewConfigurationGivesTheOutputsBuffersOfTheBlockSize)
{
    test::LogCapture log;
    TestHost host;
    // Set while the host has no channels yet, so the value must be kept until the configuration
    // below needs it.
    host.setBlockSize(100);
    const IOConfig config(1, 2);
    EXPECT_TRUE(host.setIOConfig(config));

    // The host takes over the very pins of the given configuration, so config sees the same pin
    // objects.
    EXPECT_EQ(host.getIOConfig().getOutputs().getPin(0), config.getOutputs().getPin(0));
    for (int32_t i = 0; i < 2; ++i)
    {
        const IOPin::Channel* output = host.getIOConfig().getOutputs().getChannel(i);
        EXPECT_EQ(output->getSize(), 100);
        // Buffers are rounded up to a multiple of 16: 100 samples take 7 × 16 = 112, while the
        // size stays at the 100 asked for.
        EXPECT_EQ(output->getCapacity(), 112);
        EXPECT_TRUE(output->isOwner());
    }
    // Inputs are pointed at the host's buffers later.
    EXPECT_EQ(host.getIOConfig().getInputs().getChannel(0)->getData(), nullptr);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"setting I/O to 1 inputs, 2 outputs"}));
}

TEST(HostInterface, SameChannelCountsKeepTheCurrentChannels)
{
    TestHost host;
    host.setBlockSize(64);
    host.setIOConfig(IOConfig(2, 2));
    const IOPin* pin = host.getIOConfig().getOutputs().getPin(0);

    test::LogCapture log;
    // Two mono pins have as many channels as one stereo pin, so the host accepts the request but
    // keeps its stereo pins. The log is captured from after the first configuration, so it must
    // stay empty.
    EXPECT_TRUE(host.setIOConfig(IOConfig(IOPinConfig(IOPin::mono, 2), IOPinConfig(IOPin::mono, 2))));
    EXPECT_EQ(host.getIOConfig().getOutputs().getPin(0), pin);
    EXPECT_TRUE(log.texts().empty());
}

TEST(HostInterface, BlockSizeResizesWithinTheCapacityAndReallocatesBeyondIt)
{
    struct Case
    {
        int32_t blockSize;
        int32_t size;
        int32_t capacity;
        bool newBuffer;
    };
    // The capacity of 112 serves each block up to 112 samples, and a smaller block does not give
    // memory back. 113 needs a new buffer of 128, and 1000 one of 1008.
    for (const Case& c : {Case{100, 100, 112, false}, Case{112, 112, 112, false}, Case{40, 40, 112, false},
                          Case{113, 113, 128, true}, Case{1000, 1000, 1008, true}})
    {
        TestHost host;
        host.setBlockSize(100);
        host.setIOConfig(IOConfig(2, 2));
        const float* before = host.getIOConfig().getOutputs().getChannel(1)->getData();

        host.setBlockSize(c.blockSize);
        EXPECT_EQ(host.getBlockSize(), c.blockSize);
        for (IOPinConfig* side : {&host.getIOConfig().getInputs(), &host.getIOConfig().getOutputs()})
            EXPECT_EQ(side->getChannel(0)->getSize(), c.size) << c.blockSize;
        const IOPin::Channel* output = host.getIOConfig().getOutputs().getChannel(1);
        EXPECT_EQ(output->getCapacity(), c.capacity) << c.blockSize;
        EXPECT_EQ(output->getData() != before, c.newBuffer) << c.blockSize;
    }
}

TEST(HostInterface, ANewSampleRateReachesTheListeners)
{
    test::LogCapture log;
    TestHost host;
    Listener listener;
    host.addListener(&listener);

    for (int32_t ignored : {0, -48000})
        host.setSampleRate(ignored);
    EXPECT_EQ(host.getSampleRate(), 44100);
    EXPECT_TRUE(listener.received.empty());

    host.setSampleRate(96000);
    EXPECT_EQ(host.getSampleRate(), 96000);
    // One change gives one message; the rates of zero and below were refused before any was sent.
    ASSERT_EQ(listener.received.size(), 1u);
    EXPECT_EQ(listener.received[0].source, &host);
    EXPECT_EQ(listener.received[0].id, SystemMessage::idSampleRate);
    EXPECT_EQ(listener.received[0].rate, 96000);

    host.setSampleRate(0);
    EXPECT_EQ(host.getSampleRate(), 96000);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"host interface samplerate changed to 96000"}));
    host.removeListener(&listener);
}

} // namespace
