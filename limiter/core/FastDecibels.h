#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace zevo
{

inline const float fastDecibelsLog10Of2 = std::log10(2.0f);

// 20·log10(x) for x ≥ 0 from the float's exponent and a quadratic fit of log2 over the mantissa;
// exact at powers of two, 0 gives about −764.6.
inline float fastDecibels(float x)
{
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFFu) - 128;
    const float mantissa = std::bit_cast<float>((bits & 0x807FFFFFu) | 0x3F800000u);
    const float log2 =
        static_cast<float>(exponent) + ((2.0f - mantissa * 0.33333334f) * mantissa - 0.6666667f);
    return log2 * fastDecibelsLog10Of2 * 20.0f;
}

} // namespace zevo
