#pragma once

#include "limiter/core/Q47Core.h"
#include "plugin/audio/Effect.h"
#include "plugin/audio/FlushDenormals.h"

#include <cstdint>

namespace zevo
{

// The limiter core as a framework signal block: stereo pins in (the channels for speakers 1 and 3),
// its latency, a reset that applies the current program again, and thin forwarders to the core for
// parameters, meters, value curves and favourites.
//
// The core runs at the sample rate of the owner's plug-in when the effect is built; the effect's own
// sample rate, block size and bypass flag never reach it (bypass is the core's Bypass parameter).
// Threads: processing runs on the audio thread while the forwarders set parameters on others, as the
// core allows.
class Q47 : public StereoEffect
{
public:
    explicit Q47(Radio* owner = nullptr);
    ~Q47() override;

    using StereoEffect::process;

    int32_t getLatency() const override;
    // Applies every parameter of the current program again; the signal state is kept.
    void reset() override;
    int32_t processStereo(IOPin& pin) override;
    // n = the input's length, limited to what every channel involved holds; the output's length
    // becomes n. The core's status (0, -4 while suspended), or -2 for a pin without the two channels.
    // Denormals are flushed meanwhile (FlushDenormals).
    int32_t processStereo(const IOPin& input, IOPin& output) override;
    // The core on the buffers themselves: two inputs, two outputs (any of them may be the same), of at
    // least frames samples each. The core's status.
    int32_t processBuffers(const float* const inputs[2], float* const outputs[2], int32_t frames);
    // The same inside the caller's guard, which must be held for the call.
    int32_t processBuffers(const float* const inputs[2], float* const outputs[2], int32_t frames,
                           const FlushDenormals& /*held*/)
    {
        return core_.processReplacing(inputs, outputs, frames);
    }

    int32_t setParameter(int32_t index, float value);
    // The record's normalised value; 0 for an index out of range.
    float getParameterValue(int32_t index) const;
    // The record's plain value (seconds for Release); 0 for an index out of range.
    float getParameterPlain(int32_t index) const;
    // Sets the plain value and answers the record's new normalised value.
    float setParameterPlain(int32_t index, float plain);
    float toNormalized(int32_t index, float plain) const;
    // Milliseconds for Release.
    float toPlain(int32_t index, float value) const;
    // 0 for an index out of range.
    float getMeter(int32_t index) const;
    // The core's meter as the last block left it, linear: the peaks of the inputs (0 to 3) and of the
    // outputs (6, 7) themselves, the reduction values (4, 5). 0 for an index out of range.
    float getLinearMeter(int32_t index) const;
    float getIndicator() const;
    // The program a favourite slot holds (-1 empty); 0 for a slot out of range.
    int32_t getFavoriteProgram(int32_t slot) const;
    int32_t setProgram(int32_t program);
    int32_t getProgram() const;

    // What building the core answered.
    int32_t getStatus() const { return status_; }
    const Q47Core& getCore() const { return core_; }

private:
    int32_t status_ = 0;
    Q47Core core_;
};

} // namespace zevo
