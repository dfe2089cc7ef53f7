/*
 * Builds the two sides of a channel layout as lists of pins and addresses a side's channels by one
 * running index. A side holds its list through a shared pointer, so adding a pin, assigning a
 * channel or setting a length through one copy reaches every copy. IOConfig forwards to its sides
 * and compares by channel totals, while a side compares by pin types.
 */
#include "plugin/audio/IOConfig.h"

namespace zevo
{

// The list is created even for no pins, since the other methods dereference pins_ without a check.
IOPinConfig::IOPinConfig() : pins_(std::make_shared<PinList>()) {}

IOPinConfig::IOPinConfig(int32_t kind, int32_t count) : IOPinConfig()
{
    for (int32_t i = 0; i < count; ++i)
        addPin(kind);
}

// The declared copy operations suppress implicit moves, so std::move copies too and its source
// keeps a non-null list.
IOPinConfig::IOPinConfig(const IOPinConfig& other) = default;

IOPinConfig& IOPinConfig::operator=(const IOPinConfig& other) = default;

IOPinConfig::~IOPinConfig() = default;

void IOPinConfig::addPin(int32_t kind)
{
    pins_->push_back(makeIOPin(kind));
}

std::string IOPinConfig::toString() const
{
    std::string text;
    for (const auto& pin : *pins_)
    {
        if (!text.empty())
            text += "/";
        text += pin->getTypeName();
    }
    return text;
}

int32_t IOPinConfig::getTypedPinCount() const
{
    int32_t count = 0;
    for (const auto& pin : *pins_)
        if (pin->getType() == IOPin::mono || pin->getType() == IOPin::stereo ||
            pin->getType() == IOPin::surround51)
            ++count;
    return count;
}

int32_t IOPinConfig::getChannelCount() const
{
    int32_t count = 0;
    for (const auto& pin : *pins_)
        count += pin->getChannelCount();
    return count;
}

IOPin::Channel* IOPinConfig::getChannel(int32_t index) const
{
    if (index < 0)
        return nullptr;
    for (const auto& pin : *pins_)
    {
        // With a mono and a stereo pin, index 2 fails against 1, becomes 1 and picks the stereo
        // pin's right channel.
        if (index < pin->getChannelCount())
            return pin->getChannel(index);
        index -= pin->getChannelCount();
    }
    return nullptr;
}

bool IOPinConfig::setChannel(int32_t index, const IOPin::Channel& channel)
{
    if (index < 0)
        return false;
    for (const auto& pin : *pins_)
    {
        if (index < pin->getChannelCount())
            return pin->setChannel(index, channel);
        index -= pin->getChannelCount();
    }
    return false;
}

void IOPinConfig::setLength(int32_t n)
{
    for (const auto& pin : *pins_)
        pin->setLength(n);
}

bool IOPinConfig::operator==(const IOPinConfig& other) const
{
    // Equal counts also ensure that getPin returns no null in the loop.
    if (getPinCount() != other.getPinCount())
        return false;
    for (int32_t i = 0; i < getPinCount(); ++i)
        if (getPin(i)->getType() != other.getPin(i)->getType())
            return false;
    return true;
}

IOConfig::IOConfig(const IOPinConfig& inputs, const IOPinConfig& outputs) : inputs_(inputs), outputs_(outputs)
{
}

// The channel counts are passed as pin kinds: 2 gives one stereo pin, 0 or 6 one 5.1 pin.
IOConfig::IOConfig(int32_t inputChannels, int32_t outputChannels)
    : inputs_(inputChannels, 1), outputs_(outputChannels, 1)
{
}

IOConfig::~IOConfig() = default;

void IOConfig::setLength(int32_t n)
{
    inputs_.setLength(n);
    outputs_.setLength(n);
}

std::string IOConfig::toString() const
{
    return inputs_.toString() + "/" + outputs_.toString();
}

// Two mono inputs equal one stereo input here, since both total 2 channels.
bool IOConfig::operator==(const IOConfig& other) const
{
    return getInputChannelCount() == other.getInputChannelCount() &&
           getOutputChannelCount() == other.getOutputChannelCount();
}

} // namespace zevo
