/*
 * Finds neighbouring powers of two by bit counting, evaluates a fast 2^x and some bending curves,
 * and computes the error function and its complement. The last two work as a pair: the series
 * serves small |x|, the continued fraction large |x|, and each gets the other's range by
 * subtracting from 1.
 */
#include "foundation/NumberUtilities.h"

#include <bit>
#include <cmath>

namespace zevo
{

namespace
{

constexpr double twoOverSqrtPi = 1.1283792;
constexpr double oneOverSqrtPi = 0.5641896;
// At exactly 2.2 neither function hands over, as one tests > and the other <; overlapping tests
// would make them call each other without end.
constexpr float seriesLimit = 2.2f;
constexpr int maximumRounds = 1000; // the sums converge long before; this only stops NaN input

} // namespace

bool isPowerOfTwo(uint32_t n)
{
    return (n & (n - 1)) == 0;
}

uint32_t nextPowerOfTwo(uint32_t n)
{
    if (isPowerOfTwo(n))
        return n;
    if (n > (uint32_t{1} << 31))
        return 0;
    // For 5, countl_zero gives 29, so 1 is shifted by 3 to 8. The check above keeps the shift
    // below 32, which would be undefined.
    return uint32_t{1} << (32 - std::countl_zero(n));
}

uint32_t previousPowerOfTwo(uint32_t n)
{
    if (isPowerOfTwo(n))
        return n;
    return uint32_t{1} << (31 - std::countl_zero(n));
}

float fastExp2(float x)
{
    if (std::isnan(x))
        return x;
    // Far outside the float range the result is 0 or infinity either way.
    const float i = std::fmin(std::fmax(std::nearbyint(x - 0.5f), -400.0f), 400.0f);
    // Unless i was clamped, f lies between 0 and 1: x = 2.3 gives i = 2 and f = 0.3. The cubic
    // runs from 1 to about 2 there, so the pieces meet at whole numbers.
    const float f = x - i;
    const float p = ((0.079440236f * f + 0.22449434f) * f + 0.69606566f) * f + 1.0f;
    return std::ldexp(p, static_cast<int>(i));
}

float logCurve(float x)
{
    return std::log(1.0f + 1.7182819f * x);
}

float expCurve(float x)
{
    return (std::exp(x) - 1.0f) * 0.5819767f;
}

double softCurve(double x)
{
    const double a = std::fabs(x);
    return x * ((a + 3.0) * a + 6.0) * 1.2999999818000003 / (a + 12.0);
}

float errorFunction(float x, float tolerance)
{
    if (std::fabs(x) > seriesLimit)
        return 1.0f - complementaryErrorFunction(x, 1e-10f);
    if (x == 0.0f)
        return 0.0f;
    // x - x^3/(3 1!) + x^5/(5 2!) - ...
    const double x2 = double{x} * x;
    double power = x; // (-1)^n x^(2n+1) / n!
    double sum = 0.0;
    for (int n = 0; n < maximumRounds; ++n)
    {
        const double term = power / (2 * n + 1);
        sum += term;
        if (std::fabs(term) <= tolerance * std::fabs(sum))
            break;
        power *= -x2 / (n + 1);
    }
    return static_cast<float>(sum * twoOverSqrtPi);
}

float complementaryErrorFunction(float x, float tolerance)
{
    if (std::fabs(x) < seriesLimit)
        return 1.0f - errorFunction(x, tolerance);
    // The fraction below needs a positive x, so negative input is mirrored by erfc(-x) = 2 -
    // erfc(x).
    if (x < 0.0f)
        return 2.0f - complementaryErrorFunction(-x, 1e-10f);
    // erfc(x) = e^(-x^2)/sqrt(pi) / (x + (1/2)/(x + (2/2)/(x + (3/2)/(x + ...)))), by Lentz's method.
    const double b = x;
    // value holds the whole denominator, refined by the factor c * d each round until that factor
    // is within tolerance of 1.
    double value = b, c = b, d = 0.0;
    for (int k = 1; k < maximumRounds; ++k)
    {
        const double a = k * 0.5;
        d = 1.0 / (b + a * d);
        c = b + a / c;
        const double delta = c * d;
        value *= delta;
        if (std::fabs(delta - 1.0) < tolerance)
            break;
    }
    return static_cast<float>(std::exp(-b * b) * oneOverSqrtPi / value);
}

} // namespace zevo
