/*
 * Computes the window curves point by point in double precision, along with the constant factors
 * that undo the gain of windowing a frame twice. Both functions switch on the same type numbers,
 * so a new shape needs a case in each of them. The Bessel series serves the Kaiser shape alone.
 */
#include "plugin/audio/FFTWindow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zevo
{

double besselI0(double x)
{
    double sum = 1.0;
    // Holds the square root of the series term, (x/2)^k / k!, so each step needs one multiply and
    // one divide. For x = 2 the squares added are 1, 0.25 and 0.0278, and the sum heads for
    // 2.2796.
    double term = 1.0;
    const double half = x / 2.0;
    for (int k = 1; k <= 25; ++k)
    {
        term = term * half / k;
        sum += term * term;
        if (sum * 1e-8 > term * term)
            break;
    }
    return sum;
}

std::vector<float> FFTWindow::build(int32_t type, int32_t size)
{
    std::vector<float> window(static_cast<size_t>(std::max(size, 0)), 1.0f);
    // A one-point window would otherwise divide by zero.
    const double m = size > 1 ? size - 1 : 1;
    constexpr double pi = std::numbers::pi;
    for (int32_t i = 0; i < size; ++i)
    {
        const double phase = 2.0 * pi * i / m;
        const double hann = 0.5 * (1.0 - std::cos(phase));
        double w = 1.0;
        switch (type)
        {
        case 1:
            w = 1.0 - std::abs(2.0 * i / m - 1.0);
            break;
        case 2:
            w = 0.5 - 0.5 * std::cos(phase) + 0.0 * std::cos(2.0 * phase);
            break;
        case 3:
            w = 0.53836 - 0.46164 * std::cos(phase);
            break;
        case 4:
            w = hann;
            break;
        case 5:
        {
            const double q = (2.0 * i / m - 1.0) * (2.0 * i / m - 1.0);
            w = besselI0(kaiserBeta * std::sqrt(std::max(0.0, 1.0 - q))) / besselI0(kaiserBeta);
            break;
        }
        case 6:
            w = hann * hann;
            break;
        case 7:
            w = std::sqrt(hann);
            break;
        default:
            break;
        }
        window[static_cast<size_t>(i)] = static_cast<float>(w);
    }
    return window;
}

float FFTWindow::normalization(int32_t type, int32_t overlap)
{
    // 1 / (R x the mean of the squared window), in single precision.
    const float r = static_cast<float>(overlap);
    switch (type)
    {
    case 0:
    case 5:
        return 1.0f / r;
    case 1:
        return 3.0f / r;
    case 2:
    case 4:
        // The mean of a squared Hann window is 3/8, hence 8/3; with an overlap of 4 the factor is
        // about 0.667.
        return 8.0f / 3.0f / r;
    case 3:
        return std::pow(2.0f, 1.3333333730697632f) / r;
    case 6:
        return 128.0f / 35.0f / r;
    case 7:
        return 2.0f / r;
    default:
        return 1.0f;
    }
}

} // namespace zevo
