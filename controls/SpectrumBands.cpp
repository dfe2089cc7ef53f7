/*
 * Turns a spectrum into display bands: mapBins fixes at which bin each band starts, gather walks
 * the bins and that map side by side, and smooth softens the result. The map has to be built for
 * the same bin and band counts that gather is given, since its keys are bins and its values index
 * the bands.
 */
#include "controls/SpectrumBands.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zevo
{

int32_t SpectrumBands::limitBandCount(int32_t count)
{
    return std::clamp(count, minBands, maxBands);
}

float SpectrumBands::bandFrequency(float lowest, float highest, int32_t band, int32_t bands)
{
    // The power form stays defined at a lowest frequency of 1 Hz, where log(lowest) is 0.
    return float(double(lowest) * std::pow(double(highest) / double(lowest), double(band) / double(bands)));
}

std::map<int32_t, int32_t> SpectrumBands::mapBins(float lowest, float highest, int32_t bands, int32_t bins,
                                                  float sampleRate)
{
    std::map<int32_t, int32_t> map;
    const bool usable = std::isfinite(lowest) && std::isfinite(highest) && lowest > 0.0f && highest > lowest &&
                        std::isfinite(sampleRate) && sampleRate > 0.0f;
    // The bins cover half the sample rate: 512 bins at 48000 Hz put 1000 Hz at bin 21.
    const double perHertz = double(bins) / (double(sampleRate) * 0.5);
    const double lo = usable ? std::nearbyint(lowest * perHertz) : 0.0;
    const double hi = usable ? std::nearbyint(highest * perHertz) : 1.0;
    for (int32_t b = 0; b < bands; ++b)
    {
        double bin = 0.0;
        if (usable)
        {
            const double f = bandFrequency(lowest, highest, b, bands);
            bin = std::nearbyint(lo + (hi - 1.0 - lo) * (f - lowest) / (double(highest) - lowest));
        }
        // Bands come in rising order, so a later band on the same bin replaces the earlier one.
        map[int32_t(std::clamp(bin, 0.0, double(bins)))] = b;
    }
    map[bins] = bands;
    return map;
}

void SpectrumBands::gather(const std::vector<float>& spectrum, int32_t bins, const std::map<int32_t, int32_t>& map,
                           std::vector<float>& values)
{
    const int32_t n = int32_t(values.size());
    const int32_t count = std::min<int32_t>(bins, int32_t(spectrum.size() / 2));
    float maximum = 0.0f;
    int32_t next = 0;
    auto key = map.begin();
    auto fillUpTo = [&](int32_t end) {
        for (; next < std::min(end, n); ++next)
            values[size_t(next)] = 0.5f * maximum;
    };
    for (int32_t bin = 0; bin < count; ++bin)
    {
        if (key != map.end() && bin == key->first)
        {
            // The bin's band starts here, so the bands before it are closed first. With the map 0
            // to 1, 3 to 2 and 8 to 3, band 0 gets 0, band 1 bins 0 to 2, and band 2 bins 3 to 7.
            fillUpTo(key->second);
            maximum = 0.0f;
            ++key;
        }
        const float re = spectrum[size_t(bin) * 2];
        const float im = spectrum[size_t(bin) * 2 + 1];
        const float magnitude = approximateSqrt(re * re + im * im);
        if (magnitude > maximum)
            maximum = magnitude;
    }
    fillUpTo(n);
}

void SpectrumBands::smooth(std::vector<float>& values)
{
    for (size_t c = 1; c + 1 < values.size(); ++c)
        values[c] = 0.25f * (values[c - 1] + values[c + 1]) + 0.5f * values[c];
}

float SpectrumBands::approximateSqrt(float x)
{
    // Written as a negation so that NaN gives 0 too.
    if (!(x > 0.0f))
        return 0.0f;
    // Halving the exponent of the bit pattern gives the first guess.
    const uint32_t bits = ((std::bit_cast<uint32_t>(x) - (1u << 23)) >> 1) + (1u << 29);
    // For 2 the guess is 1.5 and the step below gives about 1.4167.
    const float guess = std::bit_cast<float>(bits);
    return (x / guess + guess) * 0.5f;
}

float SpectrumBands::nextNormaliser(float normaliser, float largest)
{
    if (largest > normaliser)
        normaliser = largest;
    else
        normaliser += (largest - normaliser) * 0.05f;
    // The floor, about 0.063, keeps the normaliser positive through silence.
    return std::max(normaliser, std::pow(10.0f, -1.2f));
}

} // namespace zevo
