#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zevo
{

// The MT19937 state and recurrence. The words are handed out as they stand in the state: there is no
// tempering step, so bits() is not std::mt19937's output (tempering it gives that).
//
// The block of 624 words is regenerated at once, four words at a time when the processor has SSE2
// (SIMD level 4 or more), one by one otherwise; both give the same sequence. The floating-point draws
// prepare their next result one call ahead, so mixing them with bits() skips words.
//
// Not locked: one thread at a time.
class MersenneTwister
{
public:
    static constexpr int32_t stateWords = 624;

    // level: 4 or more regenerates four words at a time; a negative level asks the processor at
    // the first seeding. Seeded with 5489 until seeded otherwise.
    explicit MersenneTwister(int32_t level = -1);

    void seed(uint32_t seed);
    // The published initialisation by an array of keys.
    void seedByArray(const uint32_t* keys, size_t length);

    uint32_t bits();
    // One word / 2^32.
    double uniform();
    // Two words, 52 bits: the first word is the high part.
    double uniform52();
    // Two words, 63 bits, in extended precision: the first word is the high part.
    long double uniform63();
    // min + the high 32 bits of a word times (max - min + 1); INT32_MIN when max is below min.
    int32_t integer(int32_t min, int32_t max);

    bool isVectorised() const { return simdLevel_ >= 4; }

private:
    void seeded();
    void regenerate();
    void regenerateScalar();
    void regenerateVector();

    std::array<uint32_t, stateWords> mt_{};
    int32_t index_ = stateWords;
    uint8_t prepared_ = 0; // bit 0 uniform, bit 1 uniform52, bit 2 uniform63
    double nextUniform_ = 0.0;
    double nextUniform52_ = 0.0;
    long double nextUniform63_ = 0.0L;
    int32_t simdLevel_;
};

} // namespace zevo
