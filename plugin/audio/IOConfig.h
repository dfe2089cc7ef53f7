#pragma once

#include "foundation/SharedObject.h"
#include "plugin/audio/IOPin.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zevo
{

// One side of a channel configuration: an ordered list of pins. Copies share the same pin objects;
// the last holder deletes them.
class IOPinConfig : public SharedObject
{
public:
    IOPinConfig();
    // count pins of a kind or of the kind a channel count implies, which map alike: 1 mono, 2 stereo,
    // anything else 5.1.
    IOPinConfig(int32_t kind, int32_t count);
    IOPinConfig(const IOPinConfig& other);
    IOPinConfig& operator=(const IOPinConfig& other);
    ~IOPinConfig() override;

    // Appends a new pin of the kind, seen by every copy of this side.
    void addPin(int32_t kind);

    // The type names of the pins joined by "/"; empty for no pins.
    virtual std::string toString() const;

    int32_t getPinCount() const { return static_cast<int32_t>(pins_->size()); }
    IOPin* getPin(int32_t index) const { return index >= 0 && index < getPinCount() ? (*pins_)[index].get() : nullptr; }
    int32_t getTypedPinCount() const;
    // The sum of the pins' channel counts.
    int32_t getChannelCount() const;
    // The channel at index counted across the pins in order; null past the last.
    IOPin::Channel* getChannel(int32_t index) const;
    bool setChannel(int32_t index, const IOPin::Channel& channel);
    void setLength(int32_t n);

    // The same number of pins with the same types, pin by pin.
    bool operator==(const IOPinConfig& other) const;

private:
    using PinList = std::vector<std::unique_ptr<IOPin>>;

    std::shared_ptr<PinList> pins_;
};

// A channel configuration: an input side and an output side. Copies share both sides.
class IOConfig
{
public:
    IOConfig() = default;
    IOConfig(const IOPinConfig& inputs, const IOPinConfig& outputs);
    // One pin on each side, of the kind the channel count implies.
    IOConfig(int32_t inputChannels, int32_t outputChannels);
    IOConfig(const IOConfig& other) = default;
    IOConfig& operator=(const IOConfig& other) = default;
    virtual ~IOConfig();

    IOPinConfig& getInputs() { return inputs_; }
    IOPinConfig& getOutputs() { return outputs_; }
    const IOPinConfig& getInputs() const { return inputs_; }
    const IOPinConfig& getOutputs() const { return outputs_; }
    int32_t getInputChannelCount() const { return inputs_.getChannelCount(); }
    int32_t getOutputChannelCount() const { return outputs_.getChannelCount(); }
    void setLength(int32_t n);
    // "<inputs>/<outputs>", for instance "mono/stereo".
    std::string toString() const;

    // The same input and output channel counts; the pin kinds are not compared.
    bool operator==(const IOConfig& other) const;

private:
    IOPinConfig inputs_;
    IOPinConfig outputs_;
};

} // namespace zevo
