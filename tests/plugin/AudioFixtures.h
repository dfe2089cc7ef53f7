#pragma once

#include "foundation/Radio.h"
#include "plugin/audio/IOChannel.h"
#include "plugin/audio/IOPin.h"
#include "plugin/audio/SampleRateSource.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace zevo::test
{

using Channel = IOChannel<float>;

// An owner of capacity samples (at least the values) holding the values.
inline Channel holding(const std::vector<float>& values, int32_t capacity = 0)
{
    Channel channel;
    channel.allocate(std::max<int32_t>(capacity, static_cast<int32_t>(values.size())));
    std::copy(values.begin(), values.end(), channel.getData());
    channel.setLength(static_cast<int32_t>(values.size()));
    return channel;
}

inline std::vector<float> valid(const Channel& channel)
{
    return {channel.getData(), channel.getData() + channel.getLength()};
}

// Fills every channel of the pin with length samples of the value (allocating them when needed).
inline void fill(IOPin& pin, int32_t length, float value)
{
    for (int32_t i = 0; i < pin.getChannelCount(); ++i)
    {
        Channel* channel = pin.getChannel(i);
        if (channel->getCapacity() < length)
            channel->allocate(length);
        channel->setSize(length);
        std::fill(channel->getData(), channel->getData() + length, value);
        channel->setLength(length);
    }
}

inline std::unique_ptr<IOPin> makePin(int32_t kind)
{
    switch (kind)
    {
    case IOPin::mono:
        return std::make_unique<IOPinMono>();
    case IOPin::stereo:
        return std::make_unique<IOPinStereo>();
    default:
        return std::make_unique<IOPinSurround51>();
    }
}

// Counts the messages it receives, by kind and id.
class Listener : public Radio
{
public:
    bool receive(Message& message) override
    {
        received.push_back({message.getKind(), message.getId()});
        return true;
    }
    struct Entry
    {
        int32_t kind, id;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> received;
};

// The plug-in above the blocks: it answers itself as the plug-in and names a sample rate.
class RatePlugin : public Radio, public SampleRateSource
{
public:
    explicit RatePlugin(int32_t rate) : rate_(rate) {}
    Radio* getPlugin() override { return this; }
    int32_t getSampleRate() const override { return rate_; }

private:
    int32_t rate_;
};

} // namespace zevo::test
