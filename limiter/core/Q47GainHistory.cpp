#include "limiter/core/Q47GainHistory.h"

#include <cfloat>
#include <cmath>
#include <new>

namespace zevo
{

bool Q47GainHistory::init(int32_t span)
{
    uint32_t size = 1;
    while (size < static_cast<uint32_t>(span))
    {
        size *= 2;
    }
    runs_.reset(new (std::nothrow) Run[size]);
    mask_ = runs_ ? size - 1 : 0;
    if (!runs_)
    {
        return false;
    }
    restart(0, 1.0f);
    return true;
}

void Q47GainHistory::release()
{
    runs_.reset();
    mask_ = 0;
    newest_ = 0;
    count_ = 0;
}

void Q47GainHistory::restart(uint64_t first, float gain)
{
    newest_ = 0;
    count_ = 1;
    runs_[0] = Run{first, gain};
}

void Q47GainHistory::begin(uint64_t first, float gain)
{
    if (runs_[newest_].first == first)
    {
        runs_[newest_].gain = gain;
        return;
    }
    newest_ = (newest_ + 1) & mask_;
    runs_[newest_] = Run{first, gain};
    count_ = count_ <= mask_ ? count_ + 1 : count_;
}

float Q47GainHistory::toStored(float x, float gain)
{
    const float a = gain * x;
    return std::fabs(a) <= FLT_MAX ? a : 0.0f;
}

float Q47GainHistory::toInput(float stored, float gain)
{
    const float a = std::fabs(stored);
    if (gain == 1.0f || a == 0.0f)
    {
        return stored;
    }
    if (!(a <= FLT_MAX) || !(gain > 0.0f) || !(gain <= FLT_MAX))
    {
        return std::copysign(0.0f, stored);
    }
    // The products that round to a start half a step below it; the first input at or above that
    // bound, in double, is within a step of the answer. Then up until the product reaches a, and
    // down while it stays there: the product grows with the input, so that ends on the smallest
    // input whose product is a.
    const double below = static_cast<double>(a) - 0.5 * (static_cast<double>(a) - std::nextafter(a, 0.0f));
    const double bound = below / static_cast<double>(gain);
    // Inputs below the normal range would be decided by the thread's flush modes: silence.
    if (!(bound >= static_cast<double>(FLT_MIN)))
    {
        return std::copysign(0.0f, stored);
    }
    float x = static_cast<float>(bound);
    if (static_cast<double>(x) < bound)
    {
        x = std::nextafter(x, FLT_MAX);
    }
    for (int i = 0; i < 4 && gain * x < a; ++i)
    {
        x = std::nextafter(x, FLT_MAX);
    }
    for (int i = 0; i < 4 && gain * std::nextafter(x, 0.0f) >= a; ++i)
    {
        x = std::nextafter(x, 0.0f);
    }
    return std::copysign(x, stored);
}

} // namespace zevo
