#pragma once

#include "plugin/audio/IOChannel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zevo
{

// The channels of one speaker layout, the unit that effects, engines and the mixer process. A pin owns
// its channel objects (normally views) but not their samples. The list is fixed at construction.
//
// Speaker ids address channels: in a stereo pin 3 and 7 are the right channel and every other id the
// left; engines write the left side through speaker 1 and the right through speaker 3.
class IOPin
{
public:
    using Channel = IOChannel<float>;

    static constexpr int32_t mono = 1;
    static constexpr int32_t stereo = 2;
    static constexpr int32_t surround51 = 3;

    explicit IOPin(int32_t type);
    // Same type; the channels are views on the other pin's channels.
    IOPin(const IOPin& other);
    IOPin& operator=(const IOPin&) = delete;
    virtual ~IOPin();

    virtual std::unique_ptr<IOPin> clone() const = 0;
    // "mono", "stereo", "5.1", or empty for any other type.
    virtual std::string getTypeName() const;
    virtual int32_t getChannelCount() const = 0;
    // Copy, mix (plain add) and append dispatch on the type of the source pin.
    virtual void copyFrom(const IOPin& source) = 0;
    virtual void mixFrom(const IOPin& source) = 0;
    // True while every receiving channel has room left.
    virtual bool appendAt(const IOPin& source) = 0;
    virtual int32_t getChannelIndexForSpeaker(int32_t speaker) const = 0;

    int32_t getType() const { return type_; }
    // Null when the index is out of range.
    Channel* getChannel(int32_t index)
    {
        return index >= 0 && index < static_cast<int32_t>(channels_.size()) ? &channels_[index] : nullptr;
    }
    const Channel* getChannel(int32_t index) const
    {
        return index >= 0 && index < static_cast<int32_t>(channels_.size()) ? &channels_[index] : nullptr;
    }
    // Of the first channel; 0 for a pin without channels.
    int32_t getSize() const;
    int32_t getLength() const;
    // Assigns into the channel at index (it becomes a view on the given one); false out of range.
    bool setChannel(int32_t index, const Channel& channel);
    Channel* getChannelForSpeaker(int32_t speaker);
    const Channel* getChannelForSpeaker(int32_t speaker) const;
    bool setChannelForSpeaker(int32_t speaker, const Channel& channel);
    float* getChannelData(int32_t speaker);
    // Points the speaker's channel at outside samples it does not own; false without such a channel.
    bool setChannelBuffer(int32_t speaker, float* data, int32_t length);
    // Every channel's length = min(its size, n).
    void setLength(int32_t n);
    // Every channel gets size n; one whose capacity is smaller is reallocated (contents lost).
    bool setBlockSize(int32_t n);
    void applyGain(float gain);
    // Adds and subtracts 1e-18 on every sample, which turns denormals and other values too small to
    // register against it into 0 whatever the thread's flush modes are.
    void killDenormals();
    // Channel i plain-adds, respectively copies, the other pin's channel i.
    void addChannels(const IOPin& other);
    void copyChannels(const IOPin& other);

protected:
    enum class Operation
    {
        copy,
        mix,
        append,
    };

    // A pin of the type whose channels are views on the given ones (empty where null).
    IOPin(int32_t type, std::initializer_list<const Channel*> given);

    // Copy, mix (plain add) or append the source into this pin, the channels routed by the types of
    // the two pins: a mono source feeds every channel, a stereo source into a mono pin is summed
    // (only its left channel appended), otherwise channel i feeds channel i, and a copy clears the
    // channels the source lacks; a 5.1 source reaches only a 5.1 pin. The result of an append.
    bool route(const IOPin& source, Operation operation);

    std::vector<Channel> channels_;

private:
    int32_t type_;
};

class IOPinMono : public IOPin
{
public:
    explicit IOPinMono(const Channel* channel = nullptr);

    std::unique_ptr<IOPin> clone() const override;
    int32_t getChannelCount() const override { return 1; }
    void copyFrom(const IOPin& source) override { route(source, Operation::copy); }
    void mixFrom(const IOPin& source) override { route(source, Operation::mix); }
    bool appendAt(const IOPin& source) override { return route(source, Operation::append); }
    int32_t getChannelIndexForSpeaker(int32_t speaker) const override;
};

class IOPinStereo : public IOPin
{
public:
    // Both channels then take the shorter one's length.
    explicit IOPinStereo(const Channel* left = nullptr, const Channel* right = nullptr);

    std::unique_ptr<IOPin> clone() const override;
    int32_t getChannelCount() const override { return 2; }
    void copyFrom(const IOPin& source) override { route(source, Operation::copy); }
    void mixFrom(const IOPin& source) override { route(source, Operation::mix); }
    bool appendAt(const IOPin& source) override { return route(source, Operation::append); }
    int32_t getChannelIndexForSpeaker(int32_t speaker) const override;
};

// Six channels; speakers 0 -> 3, 2 -> 2, 3 and 7 -> 1, 4 -> 4, 5 -> 5, every other id -> 0.
class IOPinSurround51 : public IOPin
{
public:
    // Every channel then takes the shortest one's length.
    IOPinSurround51(const Channel* c0 = nullptr, const Channel* c1 = nullptr, const Channel* c2 = nullptr,
                    const Channel* c3 = nullptr, const Channel* c4 = nullptr, const Channel* c5 = nullptr);

    std::unique_ptr<IOPin> clone() const override;
    int32_t getChannelCount() const override { return static_cast<int32_t>(channels_.size()); }
    void copyFrom(const IOPin& source) override { route(source, Operation::copy); }
    void mixFrom(const IOPin& source) override { route(source, Operation::mix); }
    bool appendAt(const IOPin& source) override { return route(source, Operation::append); }
    int32_t getChannelIndexForSpeaker(int32_t speaker) const override;
};

// The pin a channel configuration builds for a kind: 1 mono, 2 stereo, any other 5.1, channels empty.
std::unique_ptr<IOPin> makeIOPin(int32_t kind);

} // namespace zevo
