/*
 * Moves a value to its target in equal steps, block by block. Setting a target or switching the
 * hold restarts the ramp from wherever the value stands, so there is no jump.
 */
#include "plugin/audio/ValueSmoother.h"

#include <algorithm>

namespace zevo
{

ValueSmoother::ValueSmoother(int32_t length, float value)
    : current_(finiteSetting(value)), target_(current_), holdValue_(current_), pendingTarget_(current_),
      length_(length)
{
}

ValueSmoother::~ValueSmoother() = default;

void ValueSmoother::startRamp(float to)
{
    target_ = to;
    position_ = 0;
}

void ValueSmoother::setTarget(float value)
{
    value = finiteSetting(value);
    if (held_)
        pendingTarget_ = value;
    else
        startRamp(value);
}

void ValueSmoother::hold(bool on)
{
    if (on == held_)
        return;
    held_ = on;
    if (on)
    {
        // Saved first, because startRamp overwrites target_ with the hold value.
        pendingTarget_ = target_;
        startRamp(holdValue_);
    }
    else
    {
        startRamp(pendingTarget_);
    }
}

double ValueSmoother::advance(int32_t n)
{
    if (isDone())
        return 0.0;
    const uint32_t left = static_cast<uint32_t>(length_) - static_cast<uint32_t>(position_);
    // With length 512, going from 0 to 1 by 128 samples, the step is 1/512 and then 0.75/384, the
    // same slope. A block longer than the rest stretches the ramp to its own end.
    const uint32_t over = std::max(static_cast<uint32_t>(n), left);
    const double step = (static_cast<double>(target_) - static_cast<double>(current_)) / over;
    position_ += n;
    current_ = static_cast<float>(static_cast<double>(current_) + static_cast<double>(n) * step);
    // Rounding must not leave the value a hair off: a bypassed saturator only passes the signal
    // unchanged at exactly 0.
    if (isDone())
        current_ = target_;
    return step;
}

} // namespace zevo
