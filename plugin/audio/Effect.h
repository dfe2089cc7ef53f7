#pragma once

#include "foundation/Radio.h"
#include "plugin/audio/IOPin.h"
#include "realtime/RelaxedAtomic.h"

#include <cstdint>
#include <map>

namespace zevo
{

// The base of every signal block: flags (bit 0 is bypass), sample rate, block size, two general values,
// a reset and start/stop protocol, and process operations that all end in the per-channel process().
// Process operations return the samples handled, or a negative error.
//
// Threads: the setters run on the thread that owns the engine (they call update(), which transmits);
// process() runs on the audio thread and reads the settings once per block. The settings are relaxed
// atomics, so either side may read them at any time.
class Effect : public Radio
{
public:
    using Channel = IOChannel<float>;

    static constexpr uint32_t bypassFlag = 1;

    explicit Effect(Radio* parent = nullptr);
    ~Effect() override;

    // Sets (on) or clears the mask's bits and calls update(), only when that changes the flags.
    virtual void setFlags(uint32_t mask, bool on);
    virtual uint32_t getFlags() const;
    // Store and call update(), only on a change.
    virtual void setSampleRate(int32_t rate);
    virtual void setBlockSize(int32_t size);
    virtual int32_t getLatency() const;
    // Store and call update() unless the value compares equal (so NaN always counts as a change).
    virtual void setValueA(float value);
    virtual void setValueB(float value);
    // Calls onReset().
    virtual void reset();
    virtual void onReset();
    virtual bool start();
    virtual bool stop();
    // Blocks that produce no samples set the output's length to 0 here.
    virtual int32_t prepareOutput(Channel& output);
    virtual int32_t processInPlace(IOPin& pin);
    // Channel i into output channel i, while both pins have one; the smallest of 0 and the results.
    // Denormals are flushed meanwhile (FlushDenormals).
    virtual int32_t process(const IOPin& input, IOPin& output);
    virtual int32_t processInPlace(Channel& channel);
    virtual int32_t process(const Channel& input, Channel& output) = 0;
    // Tells the listeners that a setting changed (a plug-in message with id 4).
    virtual void update();

    bool isBypassed() const { return (getFlags() & bypassFlag) != 0; }
    int32_t getSampleRate() const { return sampleRate_.load(); }
    int32_t getBlockSize() const { return blockSize_.load(); }
    float getValueA() const { return valueA_.load(); }
    float getValueB() const { return valueB_.load(); }
    // The sample rate of the plug-in above this effect; 44100 without one.
    float getHostSampleRate();

    // running = start(); deactivate() stops a running effect and answers whether that succeeded.
    void activate();
    bool deactivate();
    bool isRunning() const { return running_; }

    // Objects kept under integer ids; the effect does not own them.
    void* findObject(int32_t id) const;
    void setObject(int32_t id, void* object);
    void removeObject(int32_t id);

private:
    RelaxedAtomic<uint32_t> flags_{0};
    RelaxedAtomic<int32_t> sampleRate_{44100};
    RelaxedAtomic<int32_t> blockSize_{1024};
    RelaxedAtomic<float> valueA_{1.0f};
    RelaxedAtomic<float> valueB_{1.0f};
    std::map<int32_t, void*> objects_;
    bool running_ = false;
};

// An effect that processes stereo pins as a whole. Its per-channel process does nothing.
class StereoEffect : public Effect
{
public:
    using Effect::Effect;
    using Effect::process;

    int32_t process(const Channel& input, Channel& output) override;
    virtual int32_t processStereo(IOPin& pin) = 0;
    virtual int32_t processStereo(const IOPin& input, IOPin& output) = 0;
};

} // namespace zevo
