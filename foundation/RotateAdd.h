#pragma once

#include <array>
#include <cstdint>

namespace zevo
{

// The rotate-add generator: 17 pairs of words, each step adding two rotated words of one pair to the
// pair ten places on. A step that finds the generator back at its seeded state (a full cycle, which
// does not happen in practice) logs it and reseeds with the next seed value; it never ends the process.
//
// None of these generators is locked: one thread at a time.
class RotateAdd
{
public:
    static constexpr int32_t pairs = 17;

    explicit RotateAdd(uint32_t seed = 0);

    void seed(uint32_t seed);
    // The first word of the pair in the high half, the second in the low half.
    uint64_t bits();
    // 63 bits in extended precision, in [0, 1).
    long double uniform();
    // min + the high 32 bits of the 64-bit result times (max - min + 1); INT32_MIN when max is below
    // min.
    int32_t integer(int32_t min, int32_t max);

    // Puts the generator back at the state its last seeding started from, as a full cycle would; the
    // next step finds it there.
    void returnToSeed();

private:
    friend class CombinedGenerator;

    struct Pair
    {
        uint32_t first;
        uint32_t second;
        bool operator==(const Pair&) const = default;
    };

    // Fills the pairs from 34 words and keeps the check copy of them.
    void load(const uint32_t* words);
    // That, then the warm-up of a seeding: one step the check does not see, then 30 steps.
    void load(const uint32_t* words, uint32_t seedValue);
    // True when the state is the seeded one again.
    bool isBackAtSeed() const;
    // One step without the check: y (first) and z (second).
    Pair advance();

    std::array<Pair, pairs> state_{};
    std::array<Pair, 2 * pairs> seededCopy_{}; // the seeded pairs twice, to compare at any rotation
    int32_t p1_ = 0;
    int32_t p2_ = 10;
    uint32_t lastSeed_ = 0;
};

// The multiply-with-carry generator: four words and a carry, factors 2111111111, 1492, 1776 and 5115.
class MultiplyWithCarry
{
public:
    explicit MultiplyWithCarry(uint32_t seed = 0);

    void seed(uint32_t seed);
    uint32_t bits();
    // The next word / 2^32.
    double uniform();
    // min + the high 32 bits of the next word times (max - min + 1); INT32_MIN when max is below min.
    int32_t integer(int32_t min, int32_t max);

    uint32_t getCarry() const { return carry_; }

private:
    friend class CombinedGenerator;

    std::array<uint32_t, 4> x_{}; // x0 .. x3
    uint32_t carry_ = 0;
};

// A rotate-add and a multiply-with-carry generator of its own, stepped together. Seeding fills both
// from one sequence of words and warms up the rotate-add half alone.
class CombinedGenerator
{
public:
    explicit CombinedGenerator(uint32_t seed = 0);

    void seed(uint32_t seed);
    // High half: the carry rotated left by 8 plus the rotate-add's first word; low half: the new
    // multiply-with-carry word plus the rotate-add's second word.
    uint64_t bits();
    long double uniform();
    int32_t integer(int32_t min, int32_t max);

private:
    RotateAdd rotateAdd_;
    MultiplyWithCarry multiplyWithCarry_;
    uint32_t lastSeed_ = 0;
};

} // namespace zevo
