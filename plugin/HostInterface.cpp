/*
 * Holds the host's channel configuration, block size and sample rate, and keeps channel buffers
 * matched to the block size. A new configuration fits only its outputs, while a new block size
 * fits both sides. Only a sample rate change is transmitted to listeners.
 */
#include "plugin/HostInterface.h"

#include "foundation/Logger.h"
#include "foundation/Message.h"

namespace zevo
{

HostInterface::HostInterface() : Radio(nullptr) {}

HostInterface::~HostInterface()
{
    // Before the members go: a station on another thread may be delivering to this radio.
    cutConnections();
}

void HostInterface::fitChannel(IOPin::Channel& channel, int32_t n)
{
    // Buffers are kept when shrinking: going from 512 to 128 and back to 512 allocates nothing.
    if (channel.getSize() == n)
        return;
    // A new buffer comes with a capacity rounded up; the size is still the block size.
    if (n > channel.getCapacity())
        channel.allocate(n);
    channel.setSize(n);
}

bool HostInterface::setIOConfig(const IOConfig& config)
{
    if (config == ioConfig_)
        return true;
    if (Logger* logger = getLogger())
        logger->log(1, "setting I/O to %d inputs, %d outputs", config.getInputChannelCount(),
                    config.getOutputChannelCount());
    ioConfig_ = config;

    IOPinConfig& outputs = ioConfig_.getOutputs();
    const int32_t count = outputs.getChannelCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // The pins are shared with the caller's configuration, so resizing a channel shows there
        // too.
        if (IOPin::Channel* channel = outputs.getChannel(i))
            fitChannel(*channel, blockSize_);
        else
            outputs.setChannel(i, IOPin::Channel(blockSize_, nullptr));
    }
    return true;
}

void HostInterface::setBlockSize(int32_t size)
{
    // Stored first, because later configurations take their output size from it.
    blockSize_ = size;
    for (IOPinConfig* side : {&ioConfig_.getInputs(), &ioConfig_.getOutputs()})
    {
        const int32_t count = side->getChannelCount();
        for (int32_t i = 0; i < count; ++i)
            if (IOPin::Channel* channel = side->getChannel(i))
                fitChannel(*channel, blockSize_);
    }
}

void HostInterface::setSampleRate(int32_t rate)
{
    if (rate <= 0)
        return;
    if (Logger* logger = getLogger())
        logger->log(1, "host interface samplerate changed to %d", rate);
    // Stored before transmitting, so a listener that asks getSampleRate() gets the new rate. An
    // unchanged rate is sent again.
    sampleRate_ = rate;
    SystemMessage message(this, SystemMessage::idSampleRate, MessageValue::fromInt64(rate));
    transmit(message);
}

} // namespace zevo
