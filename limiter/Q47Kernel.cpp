#include "limiter/Q47Kernel.h"

#include <algorithm>

namespace zevo
{

int32_t Q47Kernel::init(float sampleRate)
{
    if (!(sampleRate >= minSampleRate && sampleRate <= maxSampleRate))
    {
        return -1;
    }
    sampleRate_ = sampleRate;
    inputGain_.store(0.0f);
    outputGain_.store(0.0f);
    for (Channel& channel : channels_)
    {
        channel.knee.store(Q47KneeValues{});
        channel.reduction.store(1.0f);
        channel.totalGain = 0.0f;
        channel.window.init(sampleRate);
        channel.release.init(sampleRate);
        channel.filter.init(sampleRate);
    }
    for (Channel& channel : channels_)
    {
        if (!channel.delay.init(sampleRate))
        {
            return -1;
        }
    }
    return 0;
}

void Q47Kernel::releaseDelayLines()
{
    for (Channel& channel : channels_)
    {
        channel.delay.release();
    }
}

void Q47Kernel::setLookAhead(float seconds)
{
    const float t = std::max(seconds, 6.0f / sampleRate_);
    const float samples = sampleRate_ * t;
    for (Channel& channel : channels_)
    {
        // Compared before converting, so no length can leave its buffer.
        const int32_t capacity = channel.window.getCapacity();
        const int32_t length = samples < static_cast<float>(capacity - 1)
                                   ? std::max(static_cast<int32_t>(samples) + 1, 1)
                                   : capacity - 1;
        channel.window.setLength(length);
        channel.filter.setLookAhead(t);
        const int32_t lineLength = channel.delay.getLength();
        const int32_t delay = samples < static_cast<float>(lineLength)
                                  ? std::max(static_cast<int32_t>(samples), 0)
                                  : lineLength - 1;
        channel.delay.setDelay(delay);
    }
}

void Q47Kernel::setKnee(float k)
{
    const float knee = std::max(k, 0.000001f);
    for (Channel& channel : channels_)
    {
        channel.knee.store(Q47KneeValues{knee, 1.0f / knee});
    }
}

void Q47Kernel::setReleaseTime(float seconds)
{
    for (Channel& channel : channels_)
    {
        channel.release.setReleaseTime(seconds);
    }
}

void Q47Kernel::setReductions(float value)
{
    for (Channel& channel : channels_)
    {
        channel.reduction.store(value);
    }
}

} // namespace zevo
