#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zevo
{

// Turns a block of complex spectrum values into one display value per pixel column of an FFT view: the
// magnitude's log2 (less half a unit, the magnitude over sqrt 2) read by linear interpolation at a
// logarithmic frequency axis from lowest + 1 Hz at the left edge toward highest at the right.
class FFTDisplay
{
public:
    // The position in the block (in pairs) that column i of `width` columns reads.
    static double position(int32_t column, int32_t width, int32_t lowest, int32_t highest, size_t floats);

    // Fills `values` with `width` display values from the interleaved (real, imaginary) pairs and
    // answers the scale that makes the largest |value| fill the height: 1 / ceil(peak), the peak at
    // least 2. A bin of magnitude 0 (or not finite) shows 0 and leaves the peak alone, so silence draws
    // nothing. An odd last float is left out; fewer than two floats give an empty result and scale 0.5.
    static float convert(const std::vector<float>& samples, int32_t width, int32_t lowest, int32_t highest,
                         std::vector<float>& values);
};

} // namespace zevo
