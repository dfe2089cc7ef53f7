#pragma once

#include "foundation/Radio.h"
#include "plugin/audio/IOChannel.h"
#include "plugin/audio/IOPin.h"
#include "plugin/audio/SampleRateSource.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zevo::test
{

using Channel = IOChannel<float>;

// An owner of capacity samples (at least the values) holding the values.
Channel holding(const std::vector<float>& values, int32_t capacity = 0);

// The valid samples, from the first to the length.
std::vector<float> valid(const Channel& channel);

// Fills every channel of the pin with length samples of the value (allocating them when needed).
void fill(IOPin& pin, int32_t length, float value);

// Counts the messages it receives, by kind and id.
class Listener : public Radio
{
public:
    ~Listener() override { cutConnections(); }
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
