/*
 * Lowers a channel's effective sample rate while its sample count stays the same, by repeating
 * samples or by interpolating down and back up. update() derives ratio_ and inverseRatio_ from the
 * target and host rates, and the block methods read only those, so it has to run after either rate
 * changes. Rates it can't use turn the processing off.
 */
#include "plugin/audio/Resampler.h"

#include "foundation/Logger.h"

#include <algorithm>
#include <cmath>

namespace zevo
{

namespace
{

// The nearest integer, halves to the even one (the default rounding mode).
double nearest(double value)
{
    return std::nearbyint(value);
}

// nearest(t - 0.5), kept within [0, last].
int32_t indexAt(double t, int32_t last)
{
    // Clamped while still a double, because casting a value outside int32_t is undefined. A whole
    // odd t lands one lower: 3 gives nearest(2.5) = 2, while 2 gives 2.
    return static_cast<int32_t>(std::clamp(nearest(t - 0.5), 0.0, static_cast<double>(last)));
}

// The straight line through a (weight 0) and b (weight 1), exact at both ends.
float between(float a, float b, double weight)
{
    return static_cast<float>((1.0 - weight) * a + weight * b);
}

} // namespace

Resampler::Resampler(Radio* parent, int32_t mode, int32_t targetRate)
    : Effect(parent), targetRate_(targetRate), mode_(mode)
{
    update();
}

void Resampler::setTargetRate(int32_t rate)
{
    targetRate_ = rate;
    update();
}

void Resampler::update()
{
    const double host = getHostSampleRate();
    const double target = targetRate_;
    usable_ = target > 0.0 && host > 0.0 && std::isfinite(host) && target <= maxRatio * host;
    if (!usable_)
    {
        ratio_ = inverseRatio_ = 1.0;
        if (!reported_)
            if (Logger* logger = getLogger())
                logger->log(3, "resampler off: no use for a target of %d Hz at a host rate of %g Hz",
                            static_cast<int>(targetRate_), host);
        reported_ = true;
        return;
    }
    ratio_ = target / host;
    inverseRatio_ = host / target;
}

int32_t Resampler::prepareOutput(Channel& output)
{
    output.setLength(0);
    return 0;
}

int32_t Resampler::process(const Channel& input, Channel& output)
{
    if (mode_ == modeOff || !usable_)
        return 0;
    return mode_ == modeHold ? hold(input, output) : linear(input, output);
}

int32_t Resampler::processInPlace(Channel& channel)
{
    // Ahead of the fill below, which would otherwise wipe a channel that is to stay as it is.
    if (mode_ == modeOff || !usable_)
        return 0;
    // hold() can't write over its own input: at ratio 0.25 from position 0, sample 4 becomes x[0],
    // yet sample 5 still needs the old x[4].
    if (buffer_.getCapacity() < channel.getSize())
        buffer_.allocate(channel.getSize());
    buffer_.setSize(channel.getSize());
    buffer_.setLength(0);
    const int32_t result = process(channel, buffer_);
    std::fill(channel.getData(), channel.getData() + channel.getSize(), 0.0f);
    channel.setLength(channel.getSize());
    channel.copyFrom(buffer_);
    return result;
}

int32_t Resampler::hold(const Channel& input, Channel& output)
{
    // Only the fraction of the read position survives from the block before.
    position_ -= nearest(position_ - 0.5);
    const int32_t n = std::min(output.getSize(), input.getLength());
    const float* x = input.getData();
    float* y = output.getData();
    for (int32_t i = 0; i < n; ++i)
    {
        // Whole steps of the target rate, mapped back to host samples: at ratio 0.25 from position
        // 0, samples 0 to 4 read x[0] and 5 to 7 read x[4].
        y[i] = x[indexAt(nearest(position_ - 0.5) * inverseRatio_, n - 1)];
        position_ += ratio_;
    }
    output.setLength(std::max(n, 0));
    return std::max(n, 0);
}

int32_t Resampler::linear(const Channel& input, Channel& output)
{
    const int32_t m = std::min(output.getSize(), input.getLength());
    if (m <= 0)
    {
        output.setLength(0);
        return 0;
    }
    // 512 samples at ratio 0.25 become 128; at least one is kept so that k - 1 is a valid index.
    const auto k = static_cast<int32_t>(std::max(1.0, nearest(m * ratio_)));
    if (reduced_.size() < static_cast<size_t>(k))
        reduced_.resize(static_cast<size_t>(k));

    // Down to the target rate, then back up; the second pass reads only what the first one wrote.
    const float* x = input.getData();
    float* d = reduced_.data();
    for (int32_t i = 0; i < k; ++i)
    {
        const double t = i * inverseRatio_;
        const int32_t j = indexAt(t, m - 1);
        d[i] = between(x[j], x[std::min(j + 1, m - 1)], t - j);
    }
    float* y = output.getData();
    for (int32_t i = 0; i < m; ++i)
    {
        const double t = i * ratio_;
        const int32_t j = indexAt(t, k - 1);
        // At a whole odd t the index is one lower and the weight 1, which gives the same sample.
        // At the last index both neighbours are d[k - 1], so the weight no longer matters.
        y[i] = between(d[j], d[std::min(j + 1, k - 1)], t - j);
    }
    output.setLength(m);
    return m;
}

} // namespace zevo
