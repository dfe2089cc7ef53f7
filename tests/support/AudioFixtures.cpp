/*
 * Builds channels and pins with known samples and reads the valid ones back, keeping the capacity
 * (the room allocated) apart from the length (the samples that count).
 */
#include "tests/support/AudioFixtures.h"

#include <algorithm>

namespace zevo::test
{

Channel holding(const std::vector<float>& values, int32_t capacity)
{
    Channel channel;
    // The larger wins: three values with capacity 0 get room for 3, with capacity 8 room for 8,
    // both with length 3.
    channel.allocate(std::max<int32_t>(capacity, static_cast<int32_t>(values.size())));
    std::copy(values.begin(), values.end(), channel.getData());
    channel.setLength(static_cast<int32_t>(values.size()));
    return channel;
}

std::vector<float> valid(const Channel& channel)
{
    return {channel.getData(), channel.getData() + channel.getLength()};
}

void fill(IOPin& pin, int32_t length, float value)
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

} // namespace zevo::test
