#pragma once

#include <cstdint>

namespace zevo
{

// The process's pseudo-random generators, one state each, shared by every plug-in instance of the
// process. Each draw is safe from any thread (the linear congruential state is one atomic word, the
// others are locked), but draws from several threads interleave: nothing promises a sequence across
// threads. None of them is for the audio thread, and none is fit for secrets.

// Seeds all five with the same value, in the order multiply-with-carry, Mersenne Twister, rotate-add,
// combined, linear congruential. The process controller does so once, with the time in seconds.
void seedRandomGenerators(int32_t seconds);

// The 64-bit linear congruential generator, the one callers use. Its state starts at the calendar time
// of the library's load.
void randomSeed(int32_t seed);
// [0, 1): the low 52 bits of the new state.
double randomUniform();
// lo + randomUniform() × (hi − lo) rounded to the nearest integer, halves to even: both ends come out,
// about half as often as an inner value. Any two 32-bit bounds work, also in reverse order.
int32_t randomInt(int32_t lo, int32_t hi);

// The Mersenne Twister (untempered words).
void mersenneSeed(uint32_t seed);
void mersenneSeedByArray(const uint32_t* keys, int32_t length);
uint32_t mersenneBits();
// One word / 2^32, prepared one call ahead.
double mersenneUniform();
double mersenneUniform52();
long double mersenneUniform63();
// In [min, max]; INT32_MIN when max is below min.
int32_t mersenneInt(int32_t min, int32_t max);

// The rotate-add generator.
void ranrotSeed(uint32_t seed);
uint64_t ranrotBits();
long double ranrotUniform();
int32_t ranrotInt(int32_t min, int32_t max);

// The multiply-with-carry generator.
void mwcSeed(uint32_t seed);
uint32_t mwcBits();
double mwcUniform();
int32_t mwcInt(int32_t min, int32_t max);

// The combined rotate-add and multiply-with-carry generator.
void combinedSeed(uint32_t seed);
uint64_t combinedBits();
long double combinedUniform();
int32_t combinedInt(int32_t min, int32_t max);

} // namespace zevo
