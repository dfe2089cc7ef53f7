#pragma once

#include "plugin/audio/Effect.h"

#include <cstdint>
#include <vector>

namespace zevo
{

// Reduces the effective sample rate of a channel to a target rate while keeping its number of samples:
// by holding samples (mode 0), or by linear interpolation down to the target rate and back (mode 2 and
// above). Mode 1 is off. The host rate is the plug-in's (getHostSampleRate).
//
// Every read stays within the samples of the block: the linear mode treats each block on its own, and
// the hold mode carries only the fraction of its read position from block to block.
//
// Not for the audio thread: a block longer than any before grows the working buffers.
class Resampler : public Effect
{
public:
    static constexpr int32_t modeHold = 0;
    static constexpr int32_t modeOff = 1;
    static constexpr int32_t modeLinear = 2;
    // Upsampling further than this serves no purpose and would only cost memory.
    static constexpr double maxRatio = 1024.0;

    Resampler(Radio* parent, int32_t mode, int32_t targetRate);

    using Effect::process;
    using Effect::processInPlace;

    // Stores and recomputes the ratios.
    void setTargetRate(int32_t rate);
    int32_t getTargetRate() const { return targetRate_; }
    // Stores, nothing else.
    void setMode(int32_t mode) { mode_ = mode; }
    int32_t getMode() const { return mode_; }
    // Target samples per host sample, and its inverse.
    double getRatio() const { return ratio_; }
    double getInverseRatio() const { return inverseRatio_; }
    // False while the rates are not both positive or the target is above maxRatio times the host
    // rate: the resampler then works as if it were off (logged once).
    bool hasUsableRates() const { return usable_; }

    // Recomputes the ratios from the target and the host rate; sends no notice.
    void update() override;
    int32_t prepareOutput(Channel& output) override;
    int32_t process(const Channel& input, Channel& output) override;
    // Through a working channel; off, the channel stays as it is.
    int32_t processInPlace(Channel& channel) override;

private:
    int32_t hold(const Channel& input, Channel& output);
    int32_t linear(const Channel& input, Channel& output);

    int32_t targetRate_;
    int32_t mode_;
    double ratio_ = 1.0;
    double inverseRatio_ = 1.0;
    double position_ = 0.0;
    bool usable_ = true;
    bool reported_ = false;
    Channel buffer_;
    // The block at the target rate, between the two passes of the linear mode.
    std::vector<float> reduced_;
};

} // namespace zevo
