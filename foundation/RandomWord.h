#pragma once

#include <cstdint>

namespace zevo
{

// An integer from min to max out of the next 32-bit word of the generator: min + the high 32 bits of
// the word times (max - min + 1), as wide as the whole 32-bit range without wrapping. INT32_MIN when
// max is below min, and then no word is drawn.
template <typename Generator>
int32_t integerOfNextWord(Generator& generator, int32_t min, int32_t max)
{
    if (max < min)
        return INT32_MIN;
    const uint64_t count = uint64_t(int64_t(max) - int64_t(min)) + 1u;
    const uint32_t word = generator.bits();
    return int32_t(int64_t(min) + int64_t((uint64_t(word) * count) >> 32));
}

} // namespace zevo
