#pragma once

#include "limiter/core/Q47Kernel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zevo::limitertest
{

// The gain computer in plain scalar code, one channel, with its branches: m the window maximum, k the
// knee and inverseK its inverse.
inline float referenceGain(float m, float k, float inverseK)
{
    const float t = m - 1.0f + k;
    float d;
    float q;
    if (std::signbit(t))
    {
        d = 0.0f;
        q = m / 4.0f;
    }
    else
    {
        d = t * inverseK;
        q = d > 2.0f ? 0.5f : m / 4.0f;
    }
    return 1.0f + k * (d - 4.0f * (q - q * q));
}

// The plain window: rescan the whole buffer whenever the maximum leaves it, and bring position and
// maximum inside a shorter length at the moment it is set.
class RescanningWindow
{
public:
    explicit RescanningWindow(int32_t capacity) : buffer_(static_cast<size_t>(capacity), 0.0f) {}

    void setLength(int32_t length)
    {
        if (length < length_)
        {
            position_ = std::min(position_, length - 1);
            maximum_ = scan(length);
        }
        length_ = length;
    }

    float push(float v)
    {
        const float old = buffer_[static_cast<size_t>(position_)];
        buffer_[static_cast<size_t>(position_)] = v;
        position_ = position_ - 1 < 0 ? length_ - 1 : position_ - 1;
        if (v >= maximum_)
        {
            maximum_ = v;
        }
        else if (old == maximum_)
        {
            maximum_ = scan(length_);
        }
        return maximum_;
    }

    int32_t position() const { return position_; }

private:
    float scan(int32_t length) const
    {
        float m = 0.0f;
        for (int32_t i = 0; i < length; ++i)
        {
            m = std::max(m, buffer_[static_cast<size_t>(i)]);
        }
        return m;
    }

    std::vector<float> buffer_;
    int32_t position_ = 0;
    int32_t length_ = 0;
    float maximum_ = 0.0f;
};

// The whole limiter one frame after the other in plain scalar code, with a non-finite sample
// (before or after the input gain) taken as silence. It takes its coefficients from a kernel, whose
// apply arithmetic is tested on its own.
class ReferenceLimiter
{
public:
    ReferenceLimiter(int32_t capacity, int32_t lineLength)
        : windows_{RescanningWindow(capacity), RescanningWindow(capacity)},
          lines_{std::vector<float>(static_cast<size_t>(lineLength)),
                 std::vector<float>(static_cast<size_t>(lineLength))}
    {
    }

    void take(const Q47Kernel& kernel, bool limiting, bool linked)
    {
        limiting_ = limiting;
        linked_ = linked;
        inputGain_ = kernel.getInputGain();
        outputGain_ = kernel.getOutputGain();
        for (int c = 0; c < 2; ++c)
        {
            k_[c] = kernel.getKnee(c);
            inverseK_[c] = kernel.getInverseKnee(c);
            release_[c] = kernel.getReleaseCoefficient(c);
            f_[c] = kernel.getFilterCoefficient(c);
            windows_[c].setLength(kernel.getWindow(c).getLength());
            delay_[c] = kernel.getDelayLine(c).getDelay();
            // Bypassing sets the reduction values; only the meters show them.
            reduction_[c] = kernel.getReduction(c);
        }
    }

    // Gives the outputs and keeps the block's meters as the block loop does.
    void frame(float xL, float xR, float& yL, float& yR)
    {
        float x[2] = {xL, xR};
        float y[2];
        if (!limiting_)
        {
            for (int c = 0; c < 2; ++c)
            {
                x[c] = std::isfinite(x[c]) ? x[c] : 0.0f;
                y[c] = delay(c, x[c]);
            }
        }
        else
        {
            float a[2];
            for (int c = 0; c < 2; ++c)
            {
                a[c] = inputGain_ * x[c];
                if (!std::isfinite(a[c]))
                {
                    a[c] = 0.0f;
                    x[c] = 0.0f;
                }
            }
            float d[2] = {delay(0, a[0]), delay(1, a[1])};
            if (linked_)
            {
                const float total = gainOf(0, windows_[0].push(std::max(std::fabs(a[0]), std::fabs(a[1]))));
                reduction_[1] = reduction_[0];
                y[0] = total * d[0];
                y[1] = total * d[1];
            }
            else
            {
                const float mL = windows_[0].push(std::fabs(a[0]));
                const float mR = windows_[1].push(std::fabs(a[1]));
                y[0] = gainOf(0, mL) * d[0];
                y[1] = gainOf(1, mR) * d[1];
            }
        }
        for (int c = 0; c < 2; ++c)
        {
            inputPeak[c] = std::max(inputPeak[c], std::fabs(x[c]));
            outputPeak[c] = std::max(outputPeak[c], std::fabs(y[c]));
        }
        yL = y[0];
        yR = y[1];
    }

    float reduction(int c) const { return reduction_[c]; }

    float inputPeak[2] = {};
    float outputPeak[2] = {};

private:
    float delay(int c, float sample)
    {
        std::vector<float>& line = lines_[c];
        const auto length = static_cast<int32_t>(line.size());
        line[static_cast<size_t>(write_[c])] = sample;
        int32_t read = write_[c] - delay_[c];
        if (read < 0)
        {
            read += length;
        }
        write_[c] = write_[c] + 1 == length ? 0 : write_[c] + 1;
        return line[static_cast<size_t>(read)];
    }

    // Gain computer, envelope and smoothing filter: the total gain.
    float gainOf(int c, float m)
    {
        const float g = referenceGain(m, k_[c], inverseK_[c]);
        if (g > envelope_[c])
        {
            envelope_[c] = g;
        }
        else
        {
            envelope_[c] = envelope_[c] + (g - envelope_[c]) * release_[c] + 1e-18f;
        }
        const float b = band_[c] + f_[c] * (envelope_[c] - low_[c] - 1.82f * band_[c]);
        const float l = low_[c] + f_[c] * b;
        band_[c] = b + 1e-18f;
        low_[c] = l + 1e-18f;
        reduction_[c] = 1.0f / l;
        return reduction_[c] * outputGain_;
    }

    bool limiting_ = true;
    bool linked_ = false;
    float inputGain_ = 0.0f;
    float outputGain_ = 0.0f;
    float k_[2] = {};
    float inverseK_[2] = {};
    float release_[2] = {};
    float f_[2] = {};
    int32_t delay_[2] = {};
    RescanningWindow windows_[2];
    std::vector<float> lines_[2];
    int32_t write_[2] = {};
    float envelope_[2] = {};
    float band_[2] = {};
    float low_[2] = {};
    float reduction_[2] = {1.0f, 1.0f};
};

} // namespace zevo::limitertest
