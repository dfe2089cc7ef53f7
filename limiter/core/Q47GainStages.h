#pragma once

#include "limiter/core/Q47Lanes.h"

#include <bit>

namespace zevo
{

// The stages that turn the window maximum into the gain, for both channels at once.

// The attenuation that the window maximum m asks for, with knee k. Above the knee it is m itself,
// which brings the peak to 1.0. Below and inside the knee the quadratic term is taken on m rather
// than on the distance into the knee, which lifts quiet signals a little: that is the limiter's
// character.
inline Q47Lanes q47GainComputer(Q47Lanes m, Q47Lanes k, Q47Lanes inverseK)
{
    const Q47Lanes t = m - 1.0f + k;
    const Q47Mask negative = std::bit_cast<Q47Mask>(t) < 0; // the sign bit
    const Q47Lanes d = negative ? q47Lanes(0.0f) : t * inverseK;
    const Q47Lanes q = d > 2.0f ? q47Lanes(0.5f) : m / 4.0f;
    return 1.0f + k * (d - 4.0f * (q - q * q));
}

// The envelope follows a rise at once and falls with the release coefficient; the offset keeps
// it out of denormal numbers.
inline Q47Lanes q47Release(Q47Lanes envelope, Q47Lanes g, Q47Lanes coefficient)
{
    const Q47Lanes released = envelope + (g - envelope) * coefficient + 1e-18f;
    return g > envelope ? g : released;
}

// Two-pole low-pass on the envelope (coefficient f, damping 1.82): updates the band and low
// states, each with its denormal offset, and gives the new low-pass output without it.
inline Q47Lanes q47Smooth(Q47Lanes& band, Q47Lanes& low, Q47Lanes envelope, Q47Lanes f)
{
    const Q47Lanes newBand = band + f * (envelope - low - 1.82f * band);
    const Q47Lanes newLow = low + f * newBand;
    band = newBand + 1e-18f;
    low = newLow + 1e-18f;
    return newLow;
}

} // namespace zevo
