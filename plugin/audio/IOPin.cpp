#include "plugin/audio/IOPin.h"

#include <algorithm>

namespace zevo
{

namespace
{

// The smallest length among the pin's channels.
int32_t shortestLength(const IOPin& pin)
{
    int32_t shortest = 0;
    for (int32_t i = 0; i < pin.getChannelCount(); ++i)
    {
        const int32_t length = pin.getChannel(i)->getLength();
        shortest = i == 0 ? length : std::min(shortest, length);
    }
    return shortest;
}

// Zeroes the first min(size, count) samples and makes them the valid ones.
void clearTo(IOPin::Channel& channel, int32_t count)
{
    const int32_t n = std::clamp(count, 0, channel.getSize());
    std::fill(channel.getData(), channel.getData() + n, 0.0f);
    channel.setLength(n);
}

} // namespace

std::unique_ptr<IOPin> makeIOPin(int32_t kind)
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

IOPin::IOPin(int32_t type) : type_(type) {}

IOPin::IOPin(int32_t type, std::initializer_list<const Channel*> given) : type_(type)
{
    channels_.reserve(given.size());
    for (const Channel* channel : given)
        if (channel)
            channels_.emplace_back(*channel);
        else
            channels_.emplace_back();
}

IOPin::IOPin(const IOPin& other) : channels_(other.channels_), type_(other.type_) {}

IOPin::~IOPin() = default;

std::string IOPin::getTypeName() const
{
    switch (type_)
    {
    case mono:
        return "mono";
    case stereo:
        return "stereo";
    case surround51:
        return "5.1";
    default:
        return "";
    }
}

IOPin::Channel* IOPin::getChannel(int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(channels_.size()) ? &channels_[index] : nullptr;
}

const IOPin::Channel* IOPin::getChannel(int32_t index) const
{
    return index >= 0 && index < static_cast<int32_t>(channels_.size()) ? &channels_[index] : nullptr;
}

int32_t IOPin::getSize() const
{
    return channels_.empty() ? 0 : channels_.front().getSize();
}

int32_t IOPin::getLength() const
{
    return channels_.empty() ? 0 : channels_.front().getLength();
}

bool IOPin::setChannel(int32_t index, const Channel& channel)
{
    if (index >= getChannelCount())
        return false;
    Channel* target = getChannel(index);
    if (!target)
        return false;
    *target = channel;
    return true;
}

IOPin::Channel* IOPin::getChannelForSpeaker(int32_t speaker)
{
    return getChannel(getChannelIndexForSpeaker(speaker));
}

const IOPin::Channel* IOPin::getChannelForSpeaker(int32_t speaker) const
{
    return getChannel(getChannelIndexForSpeaker(speaker));
}

bool IOPin::setChannelForSpeaker(int32_t speaker, const Channel& channel)
{
    Channel* target = getChannelForSpeaker(speaker);
    if (!target)
        return false;
    *target = channel;
    return true;
}

float* IOPin::getChannelData(int32_t speaker)
{
    Channel* channel = getChannelForSpeaker(speaker);
    return channel ? channel->getData() : nullptr;
}

bool IOPin::setChannelBuffer(int32_t speaker, float* data, int32_t length)
{
    Channel* channel = getChannelForSpeaker(speaker);
    if (!channel)
        return false;
    channel->pointAt(data, length);
    return true;
}

void IOPin::setLength(int32_t n)
{
    for (Channel& channel : channels_)
        channel.setLength(n);
}

bool IOPin::setBlockSize(int32_t n)
{
    for (Channel& channel : channels_)
    {
        if (channel.getSize() == n)
            continue;
        if (n > channel.getCapacity())
            channel.allocate(n);
        else
            channel.setSize(n);
    }
    return true;
}

void IOPin::applyGain(float gain)
{
    for (Channel& channel : channels_)
    {
        float* samples = channel.getData();
        for (int32_t i = 0; i < channel.getSize(); ++i)
            samples[i] *= gain;
    }
}

void IOPin::killDenormals()
{
    constexpr float tiny = 1e-18f;
    for (Channel& channel : channels_)
    {
        float* samples = channel.getData();
        for (int32_t i = 0; i < channel.getSize(); ++i)
        {
            samples[i] += tiny;
            samples[i] -= tiny;
        }
    }
}

void IOPin::addChannels(const IOPin& other)
{
    for (int32_t i = 0; i < getChannelCount(); ++i)
        if (const Channel* source = other.getChannel(i))
            getChannel(i)->mixFrom(*source, true);
}

void IOPin::copyChannels(const IOPin& other)
{
    for (int32_t i = 0; i < getChannelCount(); ++i)
        if (const Channel* source = other.getChannel(i))
            getChannel(i)->copyFrom(*source);
}

// Mono.

IOPinMono::IOPinMono(const Channel* channel) : IOPin(mono, {channel}) {}

std::unique_ptr<IOPin> IOPinMono::clone() const
{
    return std::make_unique<IOPinMono>(*this);
}

void IOPinMono::copyFrom(const IOPin& source)
{
    switch (source.getType())
    {
    case mono:
        channels_[0].copyFrom(*source.getChannel(0));
        break;
    case stereo:
        channels_[0].copyFrom(*source.getChannel(0));
        for (int32_t i = 1; i < source.getChannelCount(); ++i)
            channels_[0].mixFrom(*source.getChannel(i), true);
        break;
    default:
        break;
    }
}

void IOPinMono::mixFrom(const IOPin& source)
{
    switch (source.getType())
    {
    case mono:
    case stereo:
        for (int32_t i = 0; i < source.getChannelCount(); ++i)
            channels_[0].mixFrom(*source.getChannel(i), true);
        break;
    default:
        break;
    }
}

bool IOPinMono::appendAt(const IOPin& source)
{
    switch (source.getType())
    {
    case mono:
    case stereo:
        return channels_[0].appendFrom(*source.getChannel(0));
    default:
        return true;
    }
}

int32_t IOPinMono::getChannelIndexForSpeaker(int32_t) const
{
    return 0;
}

// Stereo.

IOPinStereo::IOPinStereo(const Channel* left, const Channel* right) : IOPin(stereo, {left, right})
{
    setLength(shortestLength(*this));
}

std::unique_ptr<IOPin> IOPinStereo::clone() const
{
    return std::make_unique<IOPinStereo>(*this);
}

void IOPinStereo::copyFrom(const IOPin& source)
{
    switch (source.getType())
    {
    case mono:
        for (Channel& channel : channels_)
            channel.copyFrom(*source.getChannel(0));
        break;
    case stereo:
        for (int32_t i = 0; i < 2; ++i)
            channels_[i].copyFrom(*source.getChannel(i));
        break;
    default:
        break;
    }
}

void IOPinStereo::mixFrom(const IOPin& source)
{
    switch (source.getType())
    {
    case mono:
        for (Channel& channel : channels_)
            channel.mixFrom(*source.getChannel(0), true);
        break;
    case stereo:
        for (int32_t i = 0; i < 2; ++i)
            channels_[i].mixFrom(*source.getChannel(i), true);
        break;
    default:
        break;
    }
}

bool IOPinStereo::appendAt(const IOPin& source)
{
    bool room = true;
    switch (source.getType())
    {
    case mono:
        for (Channel& channel : channels_)
            room = channel.appendFrom(*source.getChannel(0)) && room;
        return room;
    case stereo:
        for (int32_t i = 0; i < 2; ++i)
            room = channels_[i].appendFrom(*source.getChannel(i)) && room;
        return room;
    default:
        return true;
    }
}

int32_t IOPinStereo::getChannelIndexForSpeaker(int32_t speaker) const
{
    return speaker == 3 || speaker == 7 ? 1 : 0;
}

// Surround 5.1.

IOPinSurround51::IOPinSurround51(const Channel* c0, const Channel* c1, const Channel* c2, const Channel* c3,
                                 const Channel* c4, const Channel* c5)
    : IOPin(surround51, {c0, c1, c2, c3, c4, c5})
{
    setLength(shortestLength(*this));
}

std::unique_ptr<IOPin> IOPinSurround51::clone() const
{
    return std::make_unique<IOPinSurround51>(*this);
}

void IOPinSurround51::copyFrom(const IOPin& source)
{
    switch (source.getType())
    {
    case mono:
        for (Channel& channel : channels_)
            channel.copyFrom(*source.getChannel(0));
        break;
    case stereo:
        for (int32_t i = 0; i < getChannelCount(); ++i)
            if (i < 2)
                channels_[i].copyFrom(*source.getChannel(i));
            else
                clearTo(channels_[i], source.getLength());
        break;
    case surround51:
        for (int32_t i = 0; i < getChannelCount(); ++i)
            if (const Channel* from = source.getChannel(i))
                channels_[i].copyFrom(*from);
        break;
    default:
        break;
    }
}

void IOPinSurround51::mixFrom(const IOPin& source)
{
    switch (source.getType())
    {
    case mono:
        for (Channel& channel : channels_)
            channel.mixFrom(*source.getChannel(0), true);
        break;
    case stereo:
    case surround51:
        for (int32_t i = 0; i < getChannelCount(); ++i)
            if (const Channel* from = source.getChannel(i))
                channels_[i].mixFrom(*from, true);
        break;
    default:
        break;
    }
}

bool IOPinSurround51::appendAt(const IOPin& source)
{
    bool room = true;
    switch (source.getType())
    {
    case mono:
        for (Channel& channel : channels_)
            room = channel.appendFrom(*source.getChannel(0)) && room;
        return room;
    case stereo:
    case surround51:
        for (int32_t i = 0; i < getChannelCount(); ++i)
            if (const Channel* from = source.getChannel(i))
                room = channels_[i].appendFrom(*from) && room;
        return room;
    default:
        return true;
    }
}

int32_t IOPinSurround51::getChannelIndexForSpeaker(int32_t speaker) const
{
    switch (speaker)
    {
    case 0:
        return 3;
    case 2:
        return 2;
    case 3:
    case 7:
        return 1;
    case 4:
        return 4;
    case 5:
        return 5;
    default:
        return 0;
    }
}

} // namespace zevo
