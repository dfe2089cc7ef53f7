#pragma once

#include "foundation/Radio.h"
#include "plugin/audio/IOConfig.h"

#include <cstdint>
#include <string>

namespace zevo
{

// What a plug-in knows of its host: the channel configuration the audio passes through, the block size,
// the sample rate, the editor that is shown, and the questions only a host binding can answer. A host
// binding derives from it. It is a bus node without parent or tree: a new sample rate reaches its
// listeners as the system message 3006.
//
// The setters run on the host's main thread; the render reads the configuration's channels on the audio
// thread without a lock.
class HostInterface : public Radio
{
public:
    static constexpr int32_t defaultSampleRate = 44100;

    HostInterface();
    ~HostInterface() override;

    // The editor field (a zevo::Editor), not owned.
    Radio* getEditor() override { return editor_; }
    // The binding's own host object; none here.
    virtual void* getHostObject() { return nullptr; }
    virtual void setEditor(Radio* newEditor) { editor_ = newEditor; }
    virtual IOConfig& getIOConfig() { return ioConfig_; }
    // A configuration with the same channel counts as the current one changes nothing. Otherwise it
    // becomes the current one (sharing its pins) and every output channel gets the block size. Answers
    // true.
    virtual bool setIOConfig(const IOConfig& config);
    virtual int32_t getBlockSize() const { return blockSize_; }
    // Stores the size and gives it to every input and output channel.
    virtual void setBlockSize(int32_t size);
    virtual int32_t getSampleRate() const { return sampleRate_; }
    // A rate above 0 is stored and sent to the listeners; any other is ignored.
    virtual void setSampleRate(int32_t rate);

    // The binding's answers.
    virtual int32_t getInputLatency() = 0;
    virtual int32_t getOutputLatency() = 0;
    // Notice of the plug-in's new latency in samples.
    virtual void setLatency(int32_t samples) = 0;
    virtual double getTempo() = 0;
    virtual double getSamplePosition() = 0;
    virtual int32_t getTransportState() = 0;
    virtual std::string getHostName() = 0;

private:
    // Size n for the channel: a new buffer when n exceeds its capacity, else only the size.
    static void fitChannel(IOPin::Channel& channel, int32_t n);

    Radio* editor_ = nullptr;
    IOConfig ioConfig_;
    int32_t blockSize_ = 0;
    int32_t sampleRate_ = defaultSampleRate;
};

} // namespace zevo
