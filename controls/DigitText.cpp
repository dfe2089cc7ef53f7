/*
 * Measures and formats whole numbers for a fixed-width display, widening to 64 bits before
 * negating because the lowest int32_t has no positive counterpart in 32 bits.
 */
#include "controls/DigitText.h"

#include <algorithm>

namespace zevo::DigitText
{

int32_t widthOf(int32_t value)
{
    int64_t magnitude = value < 0 ? -int64_t(value) : int64_t(value);
    int32_t width = value < 0 ? 1 : 0;
    do
    {
        ++width;
        magnitude /= 10;
    } while (magnitude > 0);
    return width;
}

std::string format(int32_t value, int32_t digits)
{
    digits = std::clamp(digits, 0, maximumDigits);
    if (value == 0)
        return std::string(size_t(digits), '-');
    const bool negative = value < 0;
    std::string magnitude = std::to_string(negative ? -int64_t(value) : int64_t(value));
    const size_t used = magnitude.size() + (negative ? 1 : 0);
    if (used < size_t(digits))
        magnitude.insert(0, size_t(digits) - used, '0');
    // For -5 in 4 characters, used is 2, so two zeros go in and the result is "-005".
    return negative ? "-" + magnitude : magnitude;
}

} // namespace zevo::DigitText
