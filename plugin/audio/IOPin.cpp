/*
 * Holds the channels of one speaker layout and moves samples between pins of different layouts.
 * The concrete pins send copy, mix and append to route, which asks feedOf how the source's type
 * maps onto the target's and then works channel by channel. Speaker access first lets the concrete
 * pin translate the id into a channel index. A pin's getChannelCount must agree with the number of
 * channels its constructor passes to IOPin, since route indexes the list by that count.
 */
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
        // The first channel seeds the minimum, because the initial 0 would otherwise win over
        // every positive length. Lengths 256 and 128 give 128.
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

// Which channels of a source pin feed each channel of a target pin, by the types of the two.
enum class Feed
{
    none,  // nothing reaches the target
    share, // the source's one channel feeds every channel
    pairs, // channel i feeds channel i; a channel the source lacks is cleared by a copy
    fold,  // every source channel feeds the one channel (the first alone is appended)
};

// A stereo source into a 5.1 pin is pairs: channels 0 and 1 are fed, and 2 to 5 have no
// counterpart. A 5.1 source into mono or stereo is none, so nothing is downmixed.
Feed feedOf(int32_t target, int32_t source)
{
    switch (source)
    {
    case IOPin::mono:
        return target == IOPin::mono ? Feed::pairs : Feed::share;
    case IOPin::stereo:
        return target == IOPin::mono ? Feed::fold : Feed::pairs;
    case IOPin::surround51:
        return target == IOPin::surround51 ? Feed::pairs : Feed::none;
    default:
        return Feed::none;
    }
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
    // A null entry still takes a slot, so later channels keep their index: a null left leaves the
    // right channel at index 1.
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
        // Within the capacity only the size changes; beyond it memory is allocated, so growing the
        // block does not belong on the audio thread.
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
        // The bound is the size, not the length, so samples past the valid ones are scaled too.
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
            // A float near 1e-18 cannot hold a part as small as 1e-30, so such a sample becomes
            // 1e-18 and then 0, while 0.5 absorbs both steps unchanged.
            samples[i] += tiny;
            samples[i] -= tiny;
        }
    }
}

bool IOPin::route(const IOPin& source, Operation operation)
{
    const Feed feed = feedOf(type_, source.getType());
    bool room = true;
    // With no feed the pin stays untouched, even on a copy, and an append reports true.
    if (feed == Feed::none)
        return room;
    for (int32_t i = 0; i < getChannelCount(); ++i)
    {
        Channel& channel = channels_[static_cast<size_t>(i)];
        const int32_t first = feed == Feed::pairs ? i : 0;
        // Only fold spans several source channels, 0 to 1 for stereo; pairs and share read a
        // single one.
        const int32_t last = feed == Feed::fold ? source.getChannelCount() - 1 : first;
        const Channel* from = source.getChannel(first);
        // A copy must silence a channel that has no source, or its old samples would remain beside
        // the new ones. Mix and append leave it as it is.
        if (!from)
        {
            if (operation == Operation::copy)
                clearTo(channel, source.getLength());
            continue;
        }
        switch (operation)
        {
        case Operation::copy:
            // The copy overwrites, so it has to precede the adds: for fold, left is copied and
            // right is then added.
            channel.copyFrom(*from);
            for (int32_t j = first + 1; j <= last; ++j)
                channel.mixFrom(*source.getChannel(j), true);
            break;
        case Operation::mix:
            for (int32_t j = first; j <= last; ++j)
                channel.mixFrom(*source.getChannel(j), true);
            break;
        case Operation::append:
            // The append stands before room so that it runs for each channel even after an earlier
            // one returned false; swapped, the && would skip it.
            room = channel.appendFrom(*from) && room;
            break;
        }
    }
    return room;
}

void IOPin::addChannels(const IOPin& other)
{
    for (int32_t i = 0; i < getChannelCount(); ++i)
        if (const Channel* source = other.getChannel(i))
            getChannel(i)->mixFrom(*source, true);
}

// Unlike a copy through route, this clears nothing: copying from a mono pin leaves a stereo pin's
// right channel as it was.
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

int32_t IOPinMono::getChannelIndexForSpeaker(int32_t) const
{
    return 0;
}

// Stereo.

IOPinStereo::IOPinStereo(const Channel* left, const Channel* right) : IOPin(stereo, {left, right})
{
    // This cannot move into the IOPin constructor, where the getChannelCount that shortestLength
    // calls is still pure virtual.
    setLength(shortestLength(*this));
}

std::unique_ptr<IOPin> IOPinStereo::clone() const
{
    return std::make_unique<IOPinStereo>(*this);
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

// Speakers 1 and 3 land on channels 0 and 1 as in a stereo pin, so code that writes left and right
// through them works with both layouts.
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
