#pragma once

#include <cstdint>
#include <vector>

namespace zevo
{

// The analysis and synthesis windows of the FFT, by type:
//   0 rectangular, 1 triangular, 2 and 4 Hann, 3 Hamming, 5 Kaiser (beta 8.6), 6 Hann squared,
//   7 square root of Hann.
// Windows run over i = 0 .. N - 1 with M = N - 1, computed in double and stored as float.
struct FFTWindow
{
    static constexpr int32_t typeCount = 8;
    static constexpr double kaiserBeta = 8.6;

    // N points of the window; all ones for a type outside 0 .. 7.
    static std::vector<float> build(int32_t type, int32_t size);
    // The factor that brings a frame windowed twice (analysis and synthesis) and summed over an overlap
    // of R back to unity gain; 1 for a type outside 0 .. 7.
    static float normalization(int32_t type, int32_t overlap);
};

// The zeroth-order modified Bessel function I0, by its series, up to 25 terms or until a term no longer
// matters at 1e-8.
double besselI0(double x);

} // namespace zevo
