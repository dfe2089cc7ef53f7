/*
 * Generates pseudo-random words from a 624-word state and shapes them into floating-point numbers
 * and integers. Seeding fills the state and ends in seeded(), which resets the position and the
 * prepared results; bits() then hands out word after word and rebuilds the block when it is used
 * up. The other draws take their words from the same stream, so the order of calls decides which
 * words each one gets. The scalar and the SSE2 rebuild must produce identical words.
 */
#include "foundation/MersenneTwister.h"

#include "foundation/CPUInfo.h"
#include "foundation/RandomWord.h"

#include <algorithm>
#include <bit>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zevo
{

namespace
{

constexpr int32_t n = MersenneTwister::stateWords;
constexpr int32_t m = 397;
constexpr uint32_t matrix = 0x9908B0DFu;
constexpr uint32_t upperBit = 0x80000000u;
constexpr uint32_t lowerBits = 0x7FFFFFFFu;

// Joins the top bit of one word to the low 31 bits of the next. With current 0x80000000 and next
// 1, y is 0x80000001; shifted it is 0x40000000, and as y is odd the matrix turns that into
// 0xD908B0DF before far is mixed in.
inline uint32_t twist(uint32_t current, uint32_t next, uint32_t far)
{
    const uint32_t y = (current & upperBit) | (next & lowerBits);
    return far ^ (y >> 1) ^ ((y & 1u) ? matrix : 0u);
}

// A double in [1, 2) whose mantissa starts with the given bits.
inline double oneToTwo(uint64_t mantissa52)
{
    return std::bit_cast<double>(0x3FF0000000000000ull | (mantissa52 & 0xFFFFFFFFFFFFFull));
}

} // namespace

MersenneTwister::MersenneTwister(int32_t level) : simdLevel_(level)
{
    seed(5489u);
}

void MersenneTwister::seed(uint32_t seed)
{
    mt_[0] = seed;
    for (int32_t i = 1; i < n; ++i)
        mt_[i] = 1812433253u * (mt_[i - 1] ^ (mt_[i - 1] >> 30)) + uint32_t(i);
    seeded();
}

void MersenneTwister::seedByArray(const uint32_t* keys, size_t length)
{
    mt_[0] = 19650218u;
    for (int32_t i = 1; i < n; ++i)
        mt_[i] = 1812433253u * (mt_[i - 1] ^ (mt_[i - 1] >> 30)) + uint32_t(i);
    int32_t i = 1;
    size_t j = 0;
    // With length 0 the keys are not read at all, so the pointer may then be null.
    if (length > 0)
    {
        // Runs at least 624 rounds, and more for a longer array, so each key is mixed in at least
        // once. Shorter arrays repeat: two keys are used as 0, 1, 0, 1 and so on.
        for (size_t k = std::max<size_t>(n, length); k > 0; --k)
        {
            mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1664525u)) + keys[j] + uint32_t(j);
            if (++i >= n)
            {
                // Word 0 takes over the last word because the next round, at index 1, mixes in its
                // left neighbour.
                mt_[0] = mt_[n - 1];
                i = 1;
            }
            if (++j >= length)
                j = 0;
        }
    }
    // Carries on at the index where the first loop stopped, which is 2 for up to 624 keys, and
    // makes 623 rounds.
    for (int32_t k = n - 1; k > 0; --k)
    {
        mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1566083941u)) - uint32_t(i);
        if (++i >= n)
        {
            mt_[0] = mt_[n - 1];
            i = 1;
        }
    }
    // Guarantees a state that is not all zero, from which the recurrence would yield nothing but
    // zeros.
    mt_[0] = 0x80000000u;
    seeded();
}

void MersenneTwister::seeded()
{
    // Marks the block as used up, so the scalar path rebuilds at the first draw. The vector path
    // rebuilds at once below; the sequence is the same.
    index_ = n;
    // Forgets results prepared from the old seed, which the next floating-point draws would
    // otherwise return.
    prepared_ = 0;
    if (simdLevel_ < 0)
        simdLevel_ = getSIMDLevel();
    if (isVectorised())
    {
        regenerate();
        index_ = 0;
    }
}

uint32_t MersenneTwister::bits()
{
    if (index_ >= n)
    {
        regenerate();
        index_ = 0;
    }
    return mt_[index_++];
}

double MersenneTwister::uniform()
{
    if (!(prepared_ & 1u))
    {
        // The word fills the upper 32 of the 52 mantissa bits: 0x80000000 gives 1.5 and so a
        // result of 0.5. The first call after seeding takes two words, later ones take one.
        nextUniform_ = oneToTwo(uint64_t(bits()) << 20);
        prepared_ |= 1u;
    }
    const double result = nextUniform_ - 1.0;
    nextUniform_ = oneToTwo(uint64_t(bits()) << 20);
    return result;
}

double MersenneTwister::uniform52()
{
    const auto draw = [this]
    {
        const uint64_t high = bits();
        const uint64_t low = bits();
        // 32 bits of the first word and the upper 20 of the second make 52; the lowest 12 are
        // dropped. The words are drawn in separate statements to fix their order.
        return oneToTwo((high << 20) | (low >> 12));
    };
    if (!(prepared_ & 2u))
    {
        nextUniform52_ = draw();
        prepared_ |= 2u;
    }
    const double result = nextUniform52_ - 1.0;
    nextUniform52_ = draw();
    return result;
}

long double MersenneTwister::uniform63()
{
    const auto draw = [this]
    {
        const uint64_t high = bits();
        const uint64_t low = bits();
        // The top bit is the explicit integer bit of the extended format: 63 bits remain.
        return std::ldexp(static_cast<long double>(((high << 32) | low) & 0x7FFFFFFFFFFFFFFFull), -63);
    };
    if (!(prepared_ & 4u))
    {
        nextUniform63_ = draw();
        prepared_ |= 4u;
    }
    const long double result = nextUniform63_;
    nextUniform63_ = draw();
    return result;
}

int32_t MersenneTwister::integer(int32_t min, int32_t max)
{
    return integerOfNextWord(*this, min, max);
}

void MersenneTwister::regenerate()
{
    if (isVectorised())
        regenerateVector();
    else
        regenerateScalar();
}

void MersenneTwister::regenerateScalar()
{
    // The block is rebuilt in place, so the order matters. Up to index 226 the far word lies ahead
    // and is still old; from 227 on it lies 227 places back and is already new.
    for (int32_t i = 0; i < n - m; ++i)
        mt_[i] = twist(mt_[i], mt_[i + 1], mt_[i + m]);
    for (int32_t i = n - m; i < n - 1; ++i)
        mt_[i] = twist(mt_[i], mt_[i + 1], mt_[i + m - n]);
    // The neighbour of the last word is word 0, which has been rebuilt by now.
    mt_[n - 1] = twist(mt_[n - 1], mt_[0], mt_[m - 1]);
}

void MersenneTwister::regenerateVector()
{
#if defined(__SSE2__)
    uint32_t* words = mt_.data();
    const __m128i upper = _mm_set1_epi32(int(upperBit));
    const __m128i lower = _mm_set1_epi32(int(lowerBits));
    const __m128i odd = _mm_set1_epi32(1);
    const __m128i factor = _mm_set1_epi32(int(matrix));
    // Four words at i from words i..i+4 and the four at far; none of the inputs is among the outputs.
    const auto four = [&](int32_t i, int32_t far)
    {
        const __m128i current = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + i + 1));
        const __m128i distant = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + far));
        const __m128i y = _mm_or_si128(_mm_and_si128(current, upper), _mm_and_si128(next, lower));
        // All ones in the lanes where y is odd, so the AND with the factor replaces the branch in
        // twist().
        const __m128i mask = _mm_cmpeq_epi32(_mm_and_si128(y, odd), odd);
        const __m128i result =
            _mm_xor_si128(_mm_xor_si128(distant, _mm_srli_epi32(y, 1)), _mm_and_si128(mask, factor));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words + i), result);
    };
    // Words 0..226 read the old words 397..623; words 227..622 read the new words 0..395.
    int32_t i = 0;
    // 227 words make 56 groups of four; the loop below does the remaining three, 224 to 226.
    for (; i + 4 <= n - m; i += 4)
        four(i, i + m);
    for (; i < n - m; ++i)
        mt_[i] = twist(mt_[i], mt_[i + 1], mt_[i + m]);
    // 396 words from 227 to 622 make 99 full groups. The far words end at i - 224, so a group
    // never needs a word it is itself writing.
    for (; i + 4 <= n - 1; i += 4)
        four(i, i + m - n);
    for (; i < n - 1; ++i)
        mt_[i] = twist(mt_[i], mt_[i + 1], mt_[i + m - n]);
    mt_[n - 1] = twist(mt_[n - 1], mt_[0], mt_[m - 1]);
#else
    // Reached when SSE2 is not compiled in, even if the level given asks for vectors.
    regenerateScalar();
#endif
}

} // namespace zevo
