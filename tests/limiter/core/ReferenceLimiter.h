#pragma once

#include "limiter/core/Q47Kernel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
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

// Of the inputs that the gain multiplies into the stored sample, the one nearest to 0, found by
// trying the floats around the quotient one by one; 0 for inputs below the normal range.
inline float referenceInput(float stored, float gain)
{
    if (gain == 1.0f || stored == 0.0f)
    {
        return stored;
    }
    const float a = std::fabs(stored);
    float x = static_cast<float>(static_cast<double>(a) / static_cast<double>(gain));
    for (int i = 0; i < 8; ++i)
    {
        x = std::nextafter(x, 0.0f);
    }
    for (int i = 0; i < 16 && gain * x != a; ++i)
    {
        x = std::nextafter(x, FLT_MAX);
    }
    return std::copysign(x < FLT_MIN ? 0.0f : x, stored);
}

// The plain window: rescan the whole buffer whenever the maximum leaves it, and bring position and
// maximum inside a shorter length at the moment it is set.
class RescanningWindow
{
public:
    explicit RescanningWindow(int32_t capacity) : buffer_(static_cast<size_t>(capacity), 0.0f) {}

    // True for a new length.
    bool setLength(int32_t length)
    {
        if (length < length_)
        {
            position_ = std::min(position_, length - 1);
            maximum_ = scan(length);
        }
        const bool changed = length != length_;
        length_ = length;
        return changed;
    }

    // Every slot from what arrived that many pushes ago: the latest just above the position.
    void refill(const std::function<float(int32_t)>& magnitudeAt)
    {
        for (int32_t age = 0; age < length_; ++age)
        {
            buffer_[static_cast<size_t>((position_ + 1 + age) % length_)] = magnitudeAt(age);
        }
        maximum_ = scan(length_);
    }

    float maximum() const { return maximum_; }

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
                 std::vector<float>(static_cast<size_t>(lineLength))},
          gains_(static_cast<size_t>(lineLength), 1.0f)
    {
    }

    // The parameters of the next block. A switch into bypass brings the samples that a delay can
    // still read to their input's level; a switch out of it scales them again, and then, as a new
    // window length does, every window in use is filled from the delay lines and its release and
    // smoothing start from at least the attenuation that its maximum asks for. So does a limiting
    // block in the other link mode than the last limiting one, whose release and smoothing first
    // take over: unlinked, the right ones become the left ones; linked, the left envelope becomes
    // the larger of the two, and the left filter states the right ones when its low is the smaller.
    void take(const Q47Kernel& kernel, bool limiting, bool linked)
    {
        const bool switched = limiting != limiting_;
        const bool relinked = limiting && linked != lastLinked_;
        limiting_ = limiting;
        linked_ = linked;
        lastLinked_ = limiting ? linked : lastLinked_;
        inputGain_ = kernel.getInputGain();
        outputGain_ = kernel.getOutputGain();
        bool changed[2];
        for (int c = 0; c < 2; ++c)
        {
            k_[c] = kernel.getKnee(c);
            inverseK_[c] = kernel.getInverseKnee(c);
            release_[c] = kernel.getReleaseCoefficient(c);
            f_[c] = kernel.getFilterCoefficient(c);
            changed[c] = windows_[c].setLength(kernel.getWindow(c).getLength());
            delay_[c] = kernel.getDelayLine(c).getDelay();
            // Bypassing sets the reduction values; only the meters show them.
            reduction_[c] = kernel.getReduction(c);
        }
        const auto readable = std::min(written_, static_cast<int64_t>(lines_[0].size()) - 1);
        for (int64_t age = 0; age < readable; ++age)
        {
            const size_t at = index(age);
            for (std::vector<float>& line : lines_)
            {
                if (switched && !limiting)
                {
                    line[at] = referenceInput(line[at], gains_[at]);
                }
                else if (switched)
                {
                    const float a = inputGain_ * line[at];
                    line[at] = std::isfinite(a) ? a : 0.0f;
                }
            }
            gains_[at] = switched && !limiting ? 1.0f : switched ? inputGain_ : gains_[at];
        }
        if (!limiting || written_ == 0)
        {
            return;
        }
        if (relinked && !linked)
        {
            envelope_[1] = envelope_[0];
            band_[1] = band_[0];
            low_[1] = low_[0];
        }
        else if (relinked)
        {
            envelope_[0] = std::max(envelope_[0], envelope_[1]);
            if (low_[0] < low_[1])
            {
                low_[0] = low_[1];
                band_[0] = band_[1];
            }
        }
        for (int c = 0; c < (linked ? 1 : 2); ++c)
        {
            if (switched || relinked || changed[c])
            {
                windows_[c].refill(
                    [&](int32_t age)
                    {
                        const size_t at = index(age);
                        const float l = std::fabs(lines_[0][at]);
                        const float r = std::fabs(lines_[1][at]);
                        return linked ? std::max(l, r) : c == 0 ? l : r;
                    });
                const float g = referenceGain(windows_[c].maximum(), k_[c], inverseK_[c]);
                envelope_[c] = std::max(envelope_[c], g);
                if (low_[c] < g)
                {
                    low_[c] = g;
                    band_[c] = 0.0f;
                }
            }
        }
    }

    // Gives the outputs and keeps the block's meters as the block loop does.
    void frame(float xL, float xR, float& yL, float& yR)
    {
        float x[2] = {xL, xR};
        float y[2];
        if (!limiting_)
        {
            gains_[static_cast<size_t>(write_[0])] = 1.0f;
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
            gains_[static_cast<size_t>(write_[0])] = inputGain_;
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
        ++written_;
    }

    float reduction(int c) const { return reduction_[c]; }

    float inputPeak[2] = {};
    float outputPeak[2] = {};

private:
    // Where the sample stored age frames before the latest one is.
    size_t index(int64_t age) const
    {
        const auto length = static_cast<int64_t>(lines_[0].size());
        return static_cast<size_t>(((write_[0] - 1 - age) % length + length) % length);
    }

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
    bool lastLinked_ = false; // of the last limiting block
    float inputGain_ = 0.0f;
    float outputGain_ = 0.0f;
    float k_[2] = {};
    float inverseK_[2] = {};
    float release_[2] = {};
    float f_[2] = {};
    int32_t delay_[2] = {};
    RescanningWindow windows_[2];
    std::vector<float> lines_[2];
    // The input gain each stored sample was stored with (1 for bypassed frames).
    std::vector<float> gains_;
    int32_t write_[2] = {};
    int64_t written_ = 0;
    float envelope_[2] = {};
    float band_[2] = {};
    float low_[2] = {};
    float reduction_[2] = {1.0f, 1.0f};
};

} // namespace zevo::limitertest
