#pragma once

#include "limiter/RelaxedAtomic.h"

#include <cmath>
#include <cstdint>

namespace zevo
{

// The per-channel stages that turn the window maximum into the gain: knee and gain computer,
// release envelope and smoothing filter.

struct Q47KneeValues
{
    float k = 1.0f;
    float inverse = 1.0f;
};

// The attenuation that the window maximum m asks for. Above the knee it is m itself, which brings
// the peak to 1.0. Below and inside the knee the quadratic term is taken on m rather than on the
// distance into the knee, which lifts quiet signals a little: that is the limiter's character.
inline float q47GainComputer(float m, Q47KneeValues knee)
{
    const float t = m - 1.0f + knee.k;
    float d;
    float q;
    if (std::signbit(t))
    {
        d = 0.0f;
        q = m / 4.0f;
    }
    else
    {
        d = t * knee.inverse;
        q = d > 2.0f ? 0.5f : m / 4.0f;
    }
    return 1.0f + knee.k * (d - 4.0f * (q - q * q));
}

// Follows rises at once and falls with the release coefficient.
class Q47Release
{
public:
    void init(float sampleRate);

    // Any thread: coefficient = 0.693147 / max(sample rate × seconds, 1).
    void setReleaseTime(float seconds);
    float getCoefficient() const { return coefficient_.load(); }
    float getEnvelope() const { return envelope_; }

    // Audio thread.
    float process(float gain)
    {
        if (gain > envelope_)
        {
            envelope_ = gain;
        }
        else
        {
            // The offset keeps the envelope out of denormal numbers.
            envelope_ = envelope_ + (gain - envelope_) * coefficient_.load() + 1e-18f;
        }
        return envelope_;
    }

private:
    float sampleRate_ = 0.0f;
    RelaxedAtomic<float> coefficient_{0.0f};
    float envelope_ = 0.0f;
};

// Two-pole low-pass on the envelope, so the gain changes smoothly over the look-ahead.
class Q47SmoothingFilter
{
public:
    static constexpr float damping = 1.82f;
    static constexpr float maxCoefficient = 0.8f;

    // Base coefficient 2π / sample rate; states and coefficient cleared.
    void init(float sampleRate);

    // Any thread: coefficient = base × 2 / seconds, limited to [0, 0.8].
    void setLookAhead(float seconds);
    float getCoefficient() const { return coefficient_.load(); }
    float getBaseCoefficient() const { return baseCoefficient_; }
    float getBand() const { return band_; }
    float getLow() const { return low_; }

    // Audio thread: gives the new low-pass output before its denormal offset.
    float process(float envelope)
    {
        const float f = coefficient_.load();
        const float band = band_ + f * (envelope - low_ - damping * band_);
        const float low = low_ + f * band;
        band_ = band + 1e-18f;
        low_ = low + 1e-18f;
        return low;
    }

private:
    float sampleRate_ = 0.0f;
    float baseCoefficient_ = 0.0f;
    RelaxedAtomic<float> coefficient_{0.0f};
    float band_ = 0.0f;
    float low_ = 0.0f;
};

} // namespace zevo
