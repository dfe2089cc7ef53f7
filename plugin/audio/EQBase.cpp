/*
 * Holds a band's settings and calls update() when a setter other than setScale() stores a
 * different value; the float setters do this through change(). Frequency is never stored: it is
 * worked out from the position and the range, so setRange() shifts the frequency while the
 * position stays. The setters do not clamp what they are given.
 */
#include "plugin/audio/EQBase.h"

#include <algorithm>
#include <cmath>

namespace zevo
{

EQBase::EQBase(Radio* parent) : Effect(parent) {}

void EQBase::change(float& field, float value)
{
    if (field == value)
        return;
    field = value;
    update();
}

void EQBase::setType(int32_t type)
{
    if (typeLocked_ || type == type_)
        return;
    type_ = type;
    update();
}

void EQBase::setPosition(float position)
{
    change(position_, position);
}

void EQBase::setFrequency(float hertz)
{
    // With the default range of 10 to 22050, 11030 Hz becomes 11020 / 22040 = 0.5. The divisor
    // cannot be zero, since setRange() refuses an empty range.
    setPosition((hertz - minFrequency_) / (maxFrequency_ - minFrequency_));
}

void EQBase::setGain(float gain)
{
    change(gain_, gain);
}

void EQBase::setQ(float q)
{
    change(q_, q);
}

void EQBase::setBandValue(int32_t index, float value)
{
    // An index such as 2 passes both tests, so one call can send two notices.
    if (index != 1)
        change(bandValueA_, value);
    if (index != 0)
        change(bandValueB_, value);
}

float EQBase::getBandValue(int32_t index) const
{
    return index == 1 ? bandValueB_ : bandValueA_;
}

void EQBase::setFalloff(float falloff)
{
    if (type_ >= 1 && type_ <= 3)
        falloff = 0.0f;
    change(falloff_, falloff);
}

void EQBase::setScale(float scale)
{
    scale_ = scale;
}

void EQBase::setOrder(int32_t order)
{
    if (order == order_)
        return;
    order_ = order;
    update();
}

float EQBase::getGainOffset() const
{
    return (gain_ - 0.5f) * 0.06451613f;
}

float EQBase::getGainSpan() const
{
    return 0.0f;
}

float EQBase::getRelativeGain() const
{
    if (type_ == 1 || type_ == 3)
        return 0.0f;
    // A gain of 0.75 gives 0.5.
    return std::clamp((gain_ - 0.5f) * 2.0f, -1.0f, 1.0f);
}

void EQBase::setRange(float minimum, float maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(maximum > minimum))
        return;
    if (minimum == minFrequency_ && maximum == maxFrequency_)
        return;
    minFrequency_ = minimum;
    maxFrequency_ = maximum;
    update();
}

float EQBase::getFrequency() const
{
    return minFrequency_ + (maxFrequency_ - minFrequency_) * position_;
}

} // namespace zevo
