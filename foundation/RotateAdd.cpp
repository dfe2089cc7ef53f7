/*
 * Produces pseudo-random words and turns them into fractions and bounded integers. Seeding
 * stretches one 32-bit value into a run of words, fills the state from it and discards some steps.
 * Each 64-bit draw first compares the state with a stored copy of the seeded pairs, and reseeds on
 * a match before stepping. The combined generator makes that check itself and drives the unchecked
 * step of its rotate-add half, so both halves reseed together.
 */
#include "foundation/RotateAdd.h"

#include "foundation/Logger.h"
#include "foundation/RandomWord.h"

#include <bit>
#include <cmath>

namespace zevo
{

namespace
{

constexpr uint32_t seedFactor = 289136453u;

void logReturnToSeed(const char* generator, uint32_t seed)
{
    if (Logger* logger = getLogger())
        logger->log(3, "%s random generator came back to its seeded state (seed %u): reseeded", generator,
                    seed);
}

long double uniformOf64(uint64_t bits)
{
    // With the top bit on, the 64 bits are the mantissa of a number in [1, 2): 63 of them remain.
    return std::ldexp(static_cast<long double>(bits & 0x7FFFFFFFFFFFFFFFull), -63);
}

// Treats the bits as a fraction of 2^64 and scales it by the number of values. For 1 to 6 and bits
// of 0x8000000000000000 the count is 6, high is 3 * 2^32, and the result is 1 + 3 = 4.
int32_t integerOf64(uint64_t bits, int32_t min, int32_t max)
{
    if (max < min)
        return INT32_MIN;
    // Widened to 64 bits first, because the full int32_t range holds 2^32 values.
    const uint64_t count = uint64_t(int64_t(max) - int64_t(min)) + 1u;
    // The top 32 bits of the 96-bit product, from its two partial products; no sum can overflow.
    const uint64_t high = (bits >> 32) * count;
    const uint64_t low = ((bits & 0xFFFFFFFFu) * count) >> 32;
    return int32_t(int64_t(min) + int64_t((high + low) >> 32));
}

} // namespace

RotateAdd::RotateAdd(uint32_t seedValue)
{
    seed(seedValue);
}

void RotateAdd::load(const uint32_t* words)
{
    for (int32_t i = 0; i < pairs; ++i)
        state_[i] = {words[2 * i], words[2 * i + 1]};
    p1_ = 0;
    p2_ = 10;
    for (int32_t i = 0; i < pairs; ++i)
        seededCopy_[i] = seededCopy_[i + pairs] = state_[i];
}

void RotateAdd::seed(uint32_t seedValue)
{
    uint32_t words[2 * pairs];
    uint32_t s = seedValue;
    for (uint32_t& word : words)
        word = s = s * seedFactor + 1u;
    load(words, seedValue);
}

void RotateAdd::load(const uint32_t* words, uint32_t seedValue)
{
    lastSeed_ = seedValue;
    load(words);
    // The first step starts from the seeded state itself: keep the check from seeing it.
    ++seededCopy_[0].first;
    // Without the altered word this call would find the seeded state, reseed, load again and
    // recurse without end.
    bits();
    --seededCopy_[0].first;
    for (int i = 0; i < 30; ++i)
        bits();
}

// p2_ needs no comparison, because both indices step down together and stay ten places apart
// modulo 17. With p1_ at 3, state_[3] is compared with seededCopy_[17], the first seeded pair
// again, and state_[0] with seededCopy_[14].
bool RotateAdd::isBackAtSeed() const
{
    if (state_[p1_].first != seededCopy_[0].first)
        return false;
    // Pair p1 + k must hold seeded pair k: the doubled copy read from pairs - p1 on.
    for (int32_t j = 0; j < pairs; ++j)
        if (!(state_[j] == seededCopy_[j + pairs - p1_]))
            return false;
    return true;
}

RotateAdd::Pair RotateAdd::advance()
{
    uint32_t y = state_[p1_].first;
    uint32_t z = state_[p1_].second;
    y = std::rotl(y, 19) + state_[p2_].first;
    z = std::rotl(z, 27) + state_[p2_].second;
    // The words go back swapped, so the sum made with the 19-bit rotation is rotated by 27 when
    // this pair is next at p1_.
    state_[p1_] = {z, y};
    p1_ = p1_ == 0 ? pairs - 1 : p1_ - 1;
    p2_ = p2_ == 0 ? pairs - 1 : p2_ - 1;
    return {y, z};
}

uint64_t RotateAdd::bits()
{
    if (isBackAtSeed())
    {
        logReturnToSeed("rotate-add", lastSeed_);
        seed(lastSeed_ + 1u);
    }
    const Pair result = advance();
    return (uint64_t(result.first) << 32) | result.second;
}

long double RotateAdd::uniform()
{
    return uniformOf64(bits());
}

int32_t RotateAdd::integer(int32_t min, int32_t max)
{
    return integerOf64(bits(), min, max);
}

// lastSeed_ stays as it is, so the next bits() reseeds with lastSeed_ + 1 instead of repeating the
// old sequence.
void RotateAdd::returnToSeed()
{
    for (int32_t i = 0; i < pairs; ++i)
        state_[i] = seededCopy_[i + pairs];
    p1_ = 0;
    p2_ = 10;
}

MultiplyWithCarry::MultiplyWithCarry(uint32_t seedValue)
{
    seed(seedValue);
}

void MultiplyWithCarry::seed(uint32_t seedValue)
{
    uint32_t s = seedValue;
    for (uint32_t& word : x_)
        word = s = s * 29943829u - 1u;
    carry_ = s * 29943829u - 1u;
    for (int i = 0; i < 19; ++i)
        bits();
}

uint32_t MultiplyWithCarry::bits()
{
    // The factors add up to less than 2^31, so the sum including the carry fits in 64 bits.
    const uint64_t sum = 2111111111ull * x_[3] + 1492ull * x_[2] + 1776ull * x_[1] + 5115ull * x_[0] + carry_;
    x_[3] = x_[2];
    x_[2] = x_[1];
    x_[1] = x_[0];
    x_[0] = uint32_t(sum);
    carry_ = uint32_t(sum >> 32);
    return x_[0];
}

double MultiplyWithCarry::uniform()
{
    return std::ldexp(double(bits()), -32);
}

int32_t MultiplyWithCarry::integer(int32_t min, int32_t max)
{
    return integerOfNextWord(*this, min, max);
}

CombinedGenerator::CombinedGenerator(uint32_t seedValue)
{
    seed(seedValue);
}

void CombinedGenerator::seed(uint32_t seedValue)
{
    lastSeed_ = seedValue;
    uint32_t words[2 * RotateAdd::pairs + 5];
    uint32_t s = seedValue;
    for (uint32_t& word : words)
        word = s = s * seedFactor + 1u;
    // Words 0 to 33 are for the 17 pairs, 34 to 37 for x_ and 38 for the carry.
    for (int i = 0; i < 4; ++i)
        multiplyWithCarry_.x_[i] = words[2 * RotateAdd::pairs + i];
    multiplyWithCarry_.carry_ = words[2 * RotateAdd::pairs + 4];
    // The warm-up steps the rotate-add half alone; the multiply-with-carry half starts from its words.
    rotateAdd_.load(words, seedValue);
}

uint64_t CombinedGenerator::bits()
{
    if (rotateAdd_.isBackAtSeed())
    {
        logReturnToSeed("combined", lastSeed_);
        seed(lastSeed_ + 1u);
    }
    const RotateAdd::Pair turned = rotateAdd_.advance();
    // Must come before getCarry(), so that the high half uses the carry of this same step.
    const uint32_t word = multiplyWithCarry_.bits();
    const uint32_t high = std::rotl(multiplyWithCarry_.getCarry(), 8) + turned.first;
    const uint32_t low = word + turned.second;
    return (uint64_t(high) << 32) | low;
}

long double CombinedGenerator::uniform()
{
    return uniformOf64(bits());
}

int32_t CombinedGenerator::integer(int32_t min, int32_t max)
{
    return integerOf64(bits(), min, max);
}

} // namespace zevo
