/*
 * Turns times in seconds into per-sample coefficients; init zeroes these, so the setters must
 * follow it.
 */
#include "limiter/Q47GainPath.h"

#include <algorithm>

namespace zevo
{

void Q47Release::init(float sampleRate)
{
    sampleRate_ = sampleRate;
    coefficient_.store(0.0f);
    envelope_ = 0.0f;
}

void Q47Release::setReleaseTime(float seconds)
{
    // The floor of one sample caps the coefficient at 0.693147, even for zero seconds.
    coefficient_.store(0.693147f / std::max(sampleRate_ * seconds, 1.0f));
}

void Q47SmoothingFilter::init(float sampleRate)
{
    sampleRate_ = sampleRate;
    baseCoefficient_ = 6.2831855f / sampleRate;
    coefficient_.store(0.0f);
    band_ = 0.0f;
    low_ = 0.0f;
}

void Q47SmoothingFilter::setLookAhead(float seconds)
{
    // After init, zero seconds gives infinity, which the clamp turns into 0.8.
    coefficient_.store(std::clamp(baseCoefficient_ * (2.0f / seconds), 0.0f, maxCoefficient));
}

} // namespace zevo
