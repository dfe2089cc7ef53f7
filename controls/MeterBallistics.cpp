/*
 * Keeps a meter's level and held peak in decibels and maps a level to lit LEDs. takeLevel() raises
 * the peak and rearms the hold, while elapse() runs the hold down and drops the peak. The values
 * are stored one at a time in relaxed order, so a reader may see a new peak beside an old hold.
 */
#include "controls/MeterBallistics.h"

#include <cmath>
#include <limits>

namespace zevo
{

MeterBallistics::MeterBallistics(float holdSeconds) : holdTime_(holdSeconds) {}

// Atomics cannot be copied, so each value is loaded through its getter.
MeterBallistics::MeterBallistics(const MeterBallistics& other)
    : level_(other.getLevel()), peak_(other.getPeak()), holdTime_(other.holdTime_),
      holdRemaining_(other.getHoldRemaining())
{
}

float MeterBallistics::toDecibels(float linear)
{
    // The negated test also catches NaN, for which a comparison is false.
    if (!(linear > 0.0f))
        return -std::numeric_limits<float>::infinity();
    return 20.0f * std::log10(linear);
}

void MeterBallistics::takeLevel(float linear)
{
    const float level = toDecibels(linear);
    level_.store(level, std::memory_order_relaxed);
    if (level > getPeak())
    {
        peak_.store(level, std::memory_order_relaxed);
        holdRemaining_.store(holdTime_, std::memory_order_relaxed);
    }
}

bool MeterBallistics::elapse(double seconds)
{
    const float remaining = getHoldRemaining() - float(seconds);
    if (remaining > 0.0f)
    {
        holdRemaining_.store(remaining, std::memory_order_relaxed);
        return false;
    }
    // Any finite level now exceeds the peak, so the next one sets it.
    peak_.store(-std::numeric_limits<float>::infinity(), std::memory_order_relaxed);
    holdRemaining_.store(holdTime_, std::memory_order_relaxed);
    return true;
}

void MeterBallistics::reset()
{
    level_.store(restDecibels, std::memory_order_relaxed);
    peak_.store(restDecibels, std::memory_order_relaxed);
}

namespace meterLeds
{

std::vector<float> thresholds(int32_t count, const std::vector<float>& values)
{
    // Values -1 and -4 for four LEDs give -1, -4, -7, -10.
    std::vector<float> result;
    for (int32_t i = 0; i < count; ++i)
    {
        if (size_t(i) < values.size())
            result.push_back(values[size_t(i)]);
        else if (values.empty())
            result.push_back(float(i) * -3.0f);
        else if (i >= 2)
            result.push_back(2.0f * result[size_t(i) - 1] - result[size_t(i) - 2]);
        else
            result.push_back(result[size_t(i) - 1] - 3.0f);
    }
    return result;
}

int32_t litCount(float levelDecibels, const std::vector<float>& thresholds)
{
    const float level = std::nearbyint(levelDecibels);
    int32_t lit = 0;
    // With thresholds 0, -3, -6, a level of -3.4 rounds to -3, reaches -6 and -3 and stops at 0:
    // two lit.
    for (auto threshold = thresholds.rbegin(); threshold != thresholds.rend() && level >= *threshold; ++threshold)
        ++lit;
    return lit;
}

} // namespace meterLeds

} // namespace zevo
