#pragma once

#include "limiter/Q47DelayLine.h"
#include "limiter/Q47GainPath.h"
#include "limiter/Q47PeakWindow.h"
#include "limiter/RelaxedAtomic.h"

#include <cmath>
#include <cstdint>

namespace zevo
{

// The stereo look-ahead limiter, one frame at a time: input gain, window maximum, gain computer,
// release, smoothing, and the delayed signal times the output gain over the smoothed envelope.
//
// The setters may run on another thread while frames run; they write single values that the next
// frames read. The frame operations belong to the audio thread.
class Q47Kernel
{
public:
    static constexpr int32_t left = 0;
    static constexpr int32_t right = 1;

    // Sample rates the kernel can be built for; outside them its sizes are meaningless.
    static constexpr float minSampleRate = 100.0f;
    static constexpr float maxSampleRate = 10000000.0f;

    // 0, or −1 when the rate is unusable or a delay line cannot be allocated (left first).
    int32_t init(float sampleRate);
    void releaseDelayLines();

    void setLookAhead(float seconds);
    void setInputGain(float gain) { inputGain_.store(gain); }
    void setOutputGain(float gain) { outputGain_.store(gain); }
    void setKnee(float k);
    void setReleaseTime(float seconds);
    void setReductions(float value);

    void processUnlinked(float xL, float xR, float& yL, float& yR);
    void processLinked(float xL, float xR, float& yL, float& yR);
    void processBypassed(float xL, float xR, float& yL, float& yR);

    float getInputGain() const { return inputGain_.load(); }
    float getOutputGain() const { return outputGain_.load(); }
    float getReduction(int32_t channel) const { return channels_[channel].reduction.load(); }
    float getTotalGain(int32_t channel) const { return channels_[channel].totalGain; }
    Q47KneeValues getKnee(int32_t channel) const { return channels_[channel].knee.load(); }
    const Q47PeakWindow& getWindow(int32_t channel) const { return channels_[channel].window; }
    const Q47Release& getRelease(int32_t channel) const { return channels_[channel].release; }
    const Q47SmoothingFilter& getFilter(int32_t channel) const { return channels_[channel].filter; }
    const Q47DelayLine& getDelayLine(int32_t channel) const { return channels_[channel].delay; }
    int32_t getLatency() const { return channels_[left].delay.getDelay(); }

private:
    struct Channel
    {
        RelaxedAtomic<Q47KneeValues> knee;
        RelaxedAtomic<float> reduction{1.0f};
        float totalGain = 0.0f;
        Q47PeakWindow window;
        Q47Release release;
        Q47SmoothingFilter filter;
        Q47DelayLine delay;
    };

    // A sample that is not finite, before or after the input gain, counts as silence: it must not
    // reach the detector or the filters, whose states would never recover from it.
    static float finiteOrSilence(float x) { return std::isfinite(x) ? x : 0.0f; }

    // Envelope, smoothing and output gain of one channel for window maximum m.
    float gainFor(Channel& channel, float m);

    float sampleRate_ = 0.0f;
    RelaxedAtomic<float> inputGain_{0.0f};
    RelaxedAtomic<float> outputGain_{0.0f};
    Channel channels_[2];
};

inline float Q47Kernel::gainFor(Channel& channel, float m)
{
    const float g = q47GainComputer(m, channel.knee.load());
    const float smoothed = channel.filter.process(channel.release.process(g));
    const float reduction = 1.0f / smoothed;
    channel.reduction.store(reduction);
    channel.totalGain = reduction * outputGain_.load();
    return channel.totalGain;
}

inline void Q47Kernel::processUnlinked(float xL, float xR, float& yL, float& yR)
{
    const float inputGain = inputGain_.load();
    const float aL = finiteOrSilence(inputGain * xL);
    const float aR = finiteOrSilence(inputGain * xR);
    Channel& l = channels_[left];
    Channel& r = channels_[right];
    const float mL = l.window.push(std::fabs(aL));
    const float mR = r.window.push(std::fabs(aR));
    const float dL = l.delay.process(aL);
    const float dR = r.delay.process(aR);
    yL = gainFor(l, mL) * dL;
    yR = gainFor(r, mR) * dR;
}

inline void Q47Kernel::processLinked(float xL, float xR, float& yL, float& yR)
{
    const float inputGain = inputGain_.load();
    const float aL = finiteOrSilence(inputGain * xL);
    const float aR = finiteOrSilence(inputGain * xR);
    Channel& l = channels_[left];
    Channel& r = channels_[right];
    const float pL = std::fabs(aL);
    const float pR = std::fabs(aR);
    const float m = l.window.push(pR > pL ? pR : pL);
    const float dL = l.delay.process(aL);
    const float dR = r.delay.process(aR);
    const float total = gainFor(l, m);
    // The right detector chain rests while linked and resumes from where it was.
    r.reduction.store(l.reduction.load());
    r.totalGain = total;
    yL = total * dL;
    yR = total * dR;
}

inline void Q47Kernel::processBypassed(float xL, float xR, float& yL, float& yR)
{
    yL = channels_[left].delay.process(finiteOrSilence(xL));
    yR = channels_[right].delay.process(finiteOrSilence(xR));
}

} // namespace zevo
