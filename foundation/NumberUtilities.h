#pragma once

// Small numeric helpers and curves of the framework's toolkit.

#include <cstdint>

namespace zevo
{

// True when n AND (n - 1) is 0, which includes 0.
bool isPowerOfTwo(uint32_t n);
// n when it is a power of two (0 for 0), else the next larger one; 0 when that exceeds 32 bits.
uint32_t nextPowerOfTwo(uint32_t n);
// n when it is a power of two (0 for 0), else the next smaller one.
uint32_t previousPowerOfTwo(uint32_t n);

// A cubic approximation of 2^x.
float fastExp2(float x);
// ln(1 + 1.7182819 x): 0 -> 0 and 1 -> 1 with a logarithmic bend.
float logCurve(float x);
// (e^x - 1) 0.5819767: the inverse bend.
float expCurve(float x);
// x ((|x| + 3) |x| + 6) 1.2999999818000003 / (|x| + 12).
double softCurve(double x);

// erf and erfc by series and continued fraction, to a relative tolerance.
float errorFunction(float x, float tolerance);
float complementaryErrorFunction(float x, float tolerance);

} // namespace zevo
