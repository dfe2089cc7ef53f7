/*
 * Approximates log2 from the float's bits: the exponent gives the whole part and the top 12
 * mantissa bits pick the fraction from a table.
 */
#include "controls/FastLog2.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace zevo
{

namespace
{

constexpr int mantissaBits = 12;
constexpr int tableSize = 1 << mantissaBits;

const std::array<float, tableSize>& mantissaTable()
{
    static const std::array<float, tableSize> table = [] {
        std::array<float, tableSize> entries{};
        for (int k = 0; k < tableSize; ++k)
            entries[size_t(k)] = float(std::log2(1.0 + double(k) / tableSize));
        return entries;
    }();
    return table;
}

} // namespace

float fastLog2(float x)
{
    const uint32_t bits = std::bit_cast<uint32_t>(x) & 0x7fffffffu;
    const int exponent = int(bits >> 23) - 127;
    const uint32_t step = (bits >> (23 - mantissaBits)) & (tableSize - 1);
    // 6 is 1.5 × 4: exponent 2, step 2048, entry about 0.585, together 2.585.
    return float(exponent) + mantissaTable()[step];
}

} // namespace zevo
