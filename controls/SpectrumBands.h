#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace zevo
{

// Gathers the bins of a spectrum into logarithmically spaced bands for display: each band gets half
// the largest magnitude among the bins since the band before it, then the bands are smoothed. Band b
// lies at lowest x (highest / lowest)^(b / n); the bins are spread over the analyser's frequencies, so
// several narrow low bands may fall on one bin (then they share the value of the band before them).
class SpectrumBands
{
public:
    // Fewer than two bands count as two, more than maxBands as maxBands.
    static constexpr int32_t minBands = 2;
    static constexpr int32_t maxBands = 1024;
    static int32_t limitBandCount(int32_t count);

    // The map from bin to band for the frequency range, the analyser's bins (half its FFT size) and
    // the sample rate: the last band of a bin names it, and the bin count itself names the band count.
    // A range that is not positive and rising maps every band to bin 0.
    static std::map<int32_t, int32_t> mapBins(float lowest, float highest, int32_t bands, int32_t bins,
                                              float sampleRate);
    // Band b's frequency.
    static float bandFrequency(float lowest, float highest, int32_t band, int32_t bands);

    // The bands' values from the first `bins` bins of the spectrum (pairs of real and imaginary parts;
    // fewer bins when it is shorter), walked together with the map; each band gets half the running
    // maximum of the magnitudes.
    static void gather(const std::vector<float>& spectrum, int32_t bins, const std::map<int32_t, int32_t>& map,
                       std::vector<float>& values);
    // In place from band 1 to the last but one: a quarter of each neighbour (the left one already
    // smoothed) and half of itself.
    static void smooth(std::vector<float>& values);
    // The square root from a first guess by halving the float's exponent and one Newton step: within a
    // few per cent, for non-negative x.
    static float approximateSqrt(float x);
    // The display's normaliser after a refresh whose largest value is m: it follows a rise at once,
    // moves 5 % of the way down, and never goes below 10^-1.2.
    static float nextNormaliser(float normaliser, float largest);
};

} // namespace zevo
