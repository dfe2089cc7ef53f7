/*
 * Turns interleaved spectrum pairs into column values: convert() splits them into two
 * interpolation tables, asks position() where each column reads, and takes the log magnitude there
 * while tracking the peak for the scale.
 */
#include "controls/FFTDisplay.h"

#include "controls/LookupTable.h"

#include <cmath>

namespace zevo
{

double FFTDisplay::position(int32_t column, int32_t width, int32_t lowest, int32_t highest, size_t floats)
{
    const double span = double(highest) - double(lowest);
    const double perHertz = double(floats) / span;
    // The half turns floats into pairs. From 0 to 10000 with 1000 floats, the middle column gives
    // a power of 100, so it reads pair 100 × 0.1 × 0.5 = 5.
    return (double(lowest) + std::pow(span, double(column) / double(width))) * perHertz * 0.5;
}

float FFTDisplay::convert(const std::vector<float>& samples, int32_t width, int32_t lowest, int32_t highest,
                          std::vector<float>& values)
{
    constexpr double floorPeak = 2.0;
    const size_t floats = samples.size() & ~size_t(1);
    values.assign(width > 0 && floats >= 2 ? size_t(width) : 0, 0.0f);
    // position() divides by the span, so an empty or reversed range leaves here with the zeros
    // already assigned.
    if (values.empty() || highest <= lowest)
        return float(1.0 / floorPeak);

    // The two sequences, each with its last entry repeated, so the last segment is flat.
    std::vector<float> re;
    std::vector<float> im;
    re.reserve(floats / 2 + 1);
    im.reserve(floats / 2 + 1);
    for (size_t i = 0; i < floats; i += 2)
    {
        re.push_back(samples[i]);
        im.push_back(samples[i + 1]);
    }
    re.push_back(samples[floats - 2]);
    im.push_back(samples[floats - 1]);
    LookupTableData<float, float> real(std::move(re));
    LookupTableData<float, float> imaginary(std::move(im));
    real.build();
    imaginary.build();

    double peak = floorPeak;
    for (int32_t i = 0; i < width; ++i)
    {
        const auto p = float(position(i, width, lowest, highest, floats));
        const double r = real.interpolate(p);
        const double m = imaginary.interpolate(p);
        const double value = std::log2(std::sqrt(r * r + m * m) / std::sqrt(2.0));
        // log2 of 0 is minus infinity, which as a peak would turn the scale into 0.
        if (!std::isfinite(value))
            continue;
        values[size_t(i)] = float(value);
        peak = std::max(peak, std::fabs(value));
    }
    return float(1.0 / std::ceil(peak));
}

} // namespace zevo
