#pragma once

#include <cmath>

namespace zevo
{

// A signal block's float setting: a value that is not finite counts as 0, so that a NaN or an
// infinity set once cannot turn every later sample into NaN.
inline float finiteSetting(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace zevo
