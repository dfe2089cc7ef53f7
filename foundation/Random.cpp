/*
 * Offers free functions over five process-wide generators. The linear congruential one is a single
 * atomic word advanced without a lock; each of the other four lives in a Shared object, and its
 * functions pass a small lambda that runs on the generator under that object's mutex. Seeding goes
 * the same way as drawing, so a new seed never falls into the middle of a draw.
 */
#include "foundation/Random.h"

#include "foundation/MersenneTwister.h"
#include "foundation/RotateAdd.h"
#include "platform/Calendar.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <mutex>

namespace zevo
{

namespace
{

std::atomic<uint64_t> congruentialState{uint64_t(platform::calendarSeconds())};

// One generator behind its lock, built at its first use.
template <class Generator>
class Shared
{
public:
    // The result is returned by value, so nothing refers to the generator once the lock is
    // released. The mutex is not recursive: draw must not call a function of this file that uses
    // the same generator.
    template <class Draw>
    auto operator()(Draw draw)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return draw(generator_);
    }

private:
    std::mutex mutex_;
    Generator generator_;
};

template <class Generator>
Shared<Generator>& shared()
{
    // One instance exists for each generator type, and the language makes its construction at
    // first use thread-safe.
    static Shared<Generator> instance;
    return instance;
}

} // namespace

void seedRandomGenerators(int32_t seconds)
{
    // A negative time wraps, so -1 seeds these four with 4294967295.
    const uint32_t seed = uint32_t(seconds);
    mwcSeed(seed);
    mersenneSeed(seed);
    ranrotSeed(seed);
    combinedSeed(seed);
    randomSeed(seconds);
}

void randomSeed(int32_t seed)
{
    // The sign is extended to 64 bits: -1 sets all 64 bits, not just the lower 32.
    congruentialState.store(uint64_t(int64_t(seed)), std::memory_order_relaxed);
}

double randomUniform()
{
    uint64_t state = congruentialState.load(std::memory_order_relaxed);
    uint64_t next;
    // When another thread has advanced the state, the exchange fails and loads the newer value
    // into state, and next is computed again from it. Two threads therefore never take the same
    // step.
    do
        next = state * 196314165u + 907633515u;
    while (!congruentialState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    // The constant is the bit pattern of 1.0; filling its 52 fraction bits gives a number in [1,
    // 2), and subtracting 1 shifts it to [0, 1). With only the top fraction bit set, 1.5 becomes
    // 0.5.
    return std::bit_cast<double>(0x3FF0000000000000ull | (next & 0xFFFFFFFFFFFFFull)) - 1.0;
}

int32_t randomInt(int32_t lo, int32_t hi)
{
    // In 64 bits: hi − lo of a wide range does not fit 32.
    const double span = double(int64_t(hi) - int64_t(lo));
    // For lo = 10 and hi = 0 the span is -10; a draw of 0.25 gives -2.5, which rounds to -2, and
    // the result is 8.
    return int32_t(int64_t(lo) + int64_t(std::nearbyint(randomUniform() * span)));
}

void mersenneSeed(uint32_t seed)
{
    shared<MersenneTwister>()([seed](MersenneTwister& g) { g.seed(seed); });
}

void mersenneSeedByArray(const uint32_t* keys, int32_t length)
{
    // A negative length counts as 0; converted directly, it would become a huge size_t.
    shared<MersenneTwister>()([=](MersenneTwister& g)
                              { g.seedByArray(keys, length > 0 ? size_t(length) : 0); });
}

uint32_t mersenneBits()
{
    return shared<MersenneTwister>()([](MersenneTwister& g) { return g.bits(); });
}

double mersenneUniform()
{
    return shared<MersenneTwister>()([](MersenneTwister& g) { return g.uniform(); });
}

double mersenneUniform52()
{
    return shared<MersenneTwister>()([](MersenneTwister& g) { return g.uniform52(); });
}

long double mersenneUniform63()
{
    return shared<MersenneTwister>()([](MersenneTwister& g) { return g.uniform63(); });
}

int32_t mersenneInt(int32_t min, int32_t max)
{
    return shared<MersenneTwister>()([=](MersenneTwister& g) { return g.integer(min, max); });
}

void ranrotSeed(uint32_t seed)
{
    shared<RotateAdd>()([seed](RotateAdd& g) { g.seed(seed); });
}

uint64_t ranrotBits()
{
    return shared<RotateAdd>()([](RotateAdd& g) { return g.bits(); });
}

long double ranrotUniform()
{
    return shared<RotateAdd>()([](RotateAdd& g) { return g.uniform(); });
}

int32_t ranrotInt(int32_t min, int32_t max)
{
    return shared<RotateAdd>()([=](RotateAdd& g) { return g.integer(min, max); });
}

void mwcSeed(uint32_t seed)
{
    shared<MultiplyWithCarry>()([seed](MultiplyWithCarry& g) { g.seed(seed); });
}

uint32_t mwcBits()
{
    return shared<MultiplyWithCarry>()([](MultiplyWithCarry& g) { return g.bits(); });
}

double mwcUniform()
{
    return shared<MultiplyWithCarry>()([](MultiplyWithCarry& g) { return g.uniform(); });
}

int32_t mwcInt(int32_t min, int32_t max)
{
    return shared<MultiplyWithCarry>()([=](MultiplyWithCarry& g) { return g.integer(min, max); });
}

void combinedSeed(uint32_t seed)
{
    // The combined generator has its own Shared object, so it takes a different lock from the
    // ranrot and mwc functions.
    shared<CombinedGenerator>()([seed](CombinedGenerator& g) { g.seed(seed); });
}

uint64_t combinedBits()
{
    return shared<CombinedGenerator>()([](CombinedGenerator& g) { return g.bits(); });
}

long double combinedUniform()
{
    return shared<CombinedGenerator>()([](CombinedGenerator& g) { return g.uniform(); });
}

int32_t combinedInt(int32_t min, int32_t max)
{
    return shared<CombinedGenerator>()([=](CombinedGenerator& g) { return g.integer(min, max); });
}

} // namespace zevo
