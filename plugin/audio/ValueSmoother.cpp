#include "plugin/audio/ValueSmoother.h"

#include <algorithm>

namespace zevo
{

ValueSmoother::ValueSmoother(int32_t length, float value)
    : current(value), target(value), holdValue(value), pendingTarget(value), length(length)
{
}

ValueSmoother::~ValueSmoother() = default;

void ValueSmoother::startRamp(float to)
{
    target = to;
    position = 0;
}

void ValueSmoother::setTarget(float value)
{
    if (held)
        pendingTarget = value;
    else
        startRamp(value);
}

bool ValueSmoother::isDone() const
{
    return static_cast<uint32_t>(position) >= static_cast<uint32_t>(length);
}

void ValueSmoother::hold(bool on)
{
    if (on == held)
        return;
    held = on;
    if (on)
    {
        pendingTarget = target;
        startRamp(holdValue);
    }
    else
    {
        startRamp(pendingTarget);
    }
}

double ValueSmoother::advance(int32_t n)
{
    if (isDone())
        return 0.0;
    const uint32_t left = static_cast<uint32_t>(length) - static_cast<uint32_t>(position);
    const uint32_t over = std::max(static_cast<uint32_t>(n), left);
    const double step = (static_cast<double>(target) - static_cast<double>(current)) / over;
    position += n;
    current = static_cast<float>(static_cast<double>(current) + static_cast<double>(n) * step);
    // Rounding must not leave the value a hair off: a bypassed saturator only passes the signal
    // unchanged at exactly 0.
    if (isDone())
        current = target;
    return step;
}

} // namespace zevo
