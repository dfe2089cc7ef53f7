#pragma once

#include "limiter/core/Q47DelayLine.h"
#include "limiter/core/Q47GainHistory.h"
#include "limiter/core/Q47GainStages.h"
#include "limiter/core/Q47Lanes.h"
#include "limiter/core/Q47PeakWindow.h"
#include "realtime/RelaxedAtomic.h"

#include <cstdint>

namespace zevo
{

// The stereo look-ahead limiter: input gain, window maximum, gain computer, release, smoothing,
// and the delayed signal times the output gain over the smoothed envelope.
//
// The setters may run on another thread while a block runs. A block reads the parameters once at
// its start, so a change made during a block takes effect with the next one; frame operations and
// blocks belong to the audio thread.
//
// Switching bypass and changing the look-ahead never let a stored sample out louder than it should
// be. A block that starts bypassing brings every sample that the delay lines can still read back to
// the level of its input, so the bypassed output never exceeds the input; a block that stops
// bypassing scales them by the input gain again. Such a block, and a limiting one that takes a new
// look-ahead over, fills the peak windows anew from the delay lines and lets release and smoothing
// start from at least the attenuation that the new maximum asks for, so the output keeps to the
// ceiling as it does while the look-ahead stays put.
//
// Switching the link does the same for the windows the new mode uses. Linked, the right release
// and smoothing rest; unlinking starts them from where the left ones, which carried both channels,
// had got to. Linking raises the left ones to the larger envelope of the two and to the filter of
// the side that reduced more.
class Q47Kernel
{
public:
    static constexpr int32_t left = 0;
    static constexpr int32_t right = 1;

    // Sample rates the kernel can be built for; outside them its sizes are meaningless.
    static constexpr float minSampleRate = 100.0f;
    static constexpr float maxSampleRate = 10000000.0f;

    enum class Mode
    {
        unlinked,
        linked,
        bypassed,
    };

    // Peaks of one block's inputs (after the non-finite check) and outputs.
    struct Peaks
    {
        float inputLeft = 0.0f;
        float inputRight = 0.0f;
        float outputLeft = 0.0f;
        float outputRight = 0.0f;
    };

    // 0, or −1 when the rate is unusable or a delay line cannot be allocated (left first).
    int32_t init(float sampleRate);
    void releaseDelayLines();

    void setLookAhead(float seconds);
    void setInputGain(float gain) { inputGain_.store(gain); }
    void setOutputGain(float gain) { outputGain_.store(gain); }
    void setKnee(float k);
    void setReleaseTime(float seconds);
    void setReductions(float value) { reduction_.store(Q47Pair{value, value}); }

    // One frame each.
    void processUnlinked(float xL, float xR, float& yL, float& yR);
    void processLinked(float xL, float xR, float& yL, float& yR);
    void processBypassed(float xL, float xR, float& yL, float& yR);

    // A block of frames, the same as one frame operation after another. With replace the outputs
    // are overwritten, else the results are added; inputs and outputs may be the same buffers.
    Peaks processBlock(Mode mode, const float* inL, const float* inR, float* outL, float* outR,
                       int32_t frames, bool replace);

    float getInputGain() const { return inputGain_.load(); }
    float getOutputGain() const { return outputGain_.load(); }
    float getKnee(int32_t channel) const { return lane(knee_.load(), channel); }
    float getInverseKnee(int32_t channel) const { return lane(inverseKnee_.load(), channel); }
    float getReleaseCoefficient(int32_t channel) const { return lane(releaseCoefficient_.load(), channel); }
    float getFilterCoefficient(int32_t channel) const { return lane(filterCoefficient_.load(), channel); }
    float getBaseCoefficient() const { return baseCoefficient_; }
    float getReduction(int32_t channel) const { return lane(reduction_.load(), channel); }

    // Running values, audio thread (or while no block runs).
    float getTotalGain(int32_t channel) const { return totalGain_[channel]; }
    float getEnvelope(int32_t channel) const { return envelope_[channel]; }
    float getBand(int32_t channel) const { return band_[channel]; }
    float getLow(int32_t channel) const { return low_[channel]; }
    const Q47PeakWindow& getWindow(int32_t channel) const { return windows_[channel]; }
    const Q47DelayLine& getDelayLine(int32_t channel) const { return delays_[channel]; }
    int32_t getLatency() const { return delays_[left].getDelay(); }

private:
    struct Run;

    template <Mode mode, bool replace>
    Peaks run(const float* inL, const float* inR, float* outL, float* outR, int32_t frames);

    // What a block's start does when the mode changed or a window took a new length over.
    void switchOver(Mode mode, float inputGain, bool newL, bool newR);
    // Every sample a delay can still read: to the input's level, and back to the input gain's.
    void storedToInput();
    void inputToStored(float inputGain);
    // The windows (the left one only when linked) filled from the delay lines, and the release and
    // smoothing of each brought up to the attenuation its maximum asks for.
    void redetect(Mode mode, bool leftToo, bool rightToo);
    // The release and smoothing that a new link mode runs on, from those that ran before.
    void handOver(Mode mode);
    void settle(int32_t channel, float maximum, float k, float inverseK);

    static float lane(Q47Pair pair, int32_t channel) { return channel == left ? pair.left : pair.right; }

    float sampleRate_ = 0.0f;
    float baseCoefficient_ = 0.0f;

    // Parameters, written by the setters.
    RelaxedAtomic<float> inputGain_{0.0f};
    RelaxedAtomic<float> outputGain_{0.0f};
    RelaxedAtomic<Q47Pair> knee_{Q47Pair{1.0f, 1.0f}};
    RelaxedAtomic<Q47Pair> inverseKnee_{Q47Pair{1.0f, 1.0f}};
    RelaxedAtomic<Q47Pair> releaseCoefficient_;
    RelaxedAtomic<Q47Pair> filterCoefficient_;
    // 1 / smoothed envelope after the last frame; also reset by bypassing.
    RelaxedAtomic<Q47Pair> reduction_{Q47Pair{1.0f, 1.0f}};

    // Running values.
    Mode lastMode_ = Mode::unlinked;
    Mode lastLimiting_ = Mode::unlinked; // the link mode of the last block that limited
    uint64_t written_ = 0; // frames stored in the delay lines since init
    Q47GainHistory gains_;
    float totalGain_[2] = {};
    float envelope_[2] = {};
    float band_[2] = {};
    float low_[2] = {};
    Q47PeakWindow windows_[2];
    Q47DelayLine delays_[2];
};

} // namespace zevo
