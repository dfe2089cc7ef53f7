#pragma once

// The vector library the FFT classes expect: real-input fast Fourier transforms in the packed complex
// layout, an in-place multiplication by a constant, aligned float memory and status codes with texts.
// Over KissFFT.
//
// Layout of a spectrum of N = 2^order real samples: N / 2 + 1 complex values, each as its real then
// its imaginary part (N + 2 floats), from DC to the Nyquist frequency; the imaginary parts of DC and of
// Nyquist are 0. The forward transform uses e^(-i), so a sine at bin k has a negative imaginary part
// there. The inverse ignores the two imaginary parts that must be 0.

#include <cstdint>

namespace zevo::platform
{

// 0 success, negative an error; positive values would be warnings (none are given).
using VectorStatus = int32_t;
inline constexpr VectorStatus vectorOk = 0;
inline constexpr VectorStatus vectorBadOrder = -1; // no transform of that order (1 to maxFFTOrder)
inline constexpr VectorStatus vectorNoMemory = -2;
inline constexpr VectorStatus vectorNullPointer = -3;
inline constexpr VectorStatus vectorBadLength = -4; // a negative count

inline constexpr int32_t maxFFTOrder = 24;

// A text for every status, also for unknown ones.
const char* vectorStatusText(VectorStatus status);

// count floats on a 64-byte boundary, null when there is no memory (or count < 1). Not cleared.
float* allocateFloats(int32_t count);
// Frees what allocateFloats gave; null does nothing.
void freeFloats(float* memory);

VectorStatus multiplyByConstant(float value, float* data, int32_t count);

// How the two directions scale: not at all (a round trip multiplies by N), or both by 1/sqrt(N) (a round
// trip returns the input and the transform keeps the signal's energy).
enum class FFTScaling
{
    none,
    bySqrtN,
};

// The set-up of the transforms of one size. It holds working memory: use one set-up on one thread at a
// time.
class RealFFT;

// A new set-up in spec (null on failure).
VectorStatus createRealFFT(RealFFT*& spec, int32_t order, FFTScaling scaling);
// Null does nothing.
VectorStatus freeRealFFT(RealFFT* spec);
int32_t sizeOf(const RealFFT& spec);
// N real samples to N + 2 floats.
VectorStatus forwardRealFFT(const float* source, float* destination, RealFFT* spec);
// N + 2 floats to N real samples.
VectorStatus inverseRealFFT(const float* source, float* destination, RealFFT* spec);

} // namespace zevo::platform
