/*
 * Checks the random number generators against fixed sequences, against the standard library's
 * Mersenne Twister and against a recalculation written out in the test. Each generator object is
 * seeded, drawn from and compared word by word; floating-point and integer draws are then derived
 * from the same words by hand. The last tests cover the generators shared by the whole process:
 * that one call seeds them together and that draws from several threads stay in range.
 */
#include "foundation/Random.h"
#include "foundation/MersenneTwister.h"
#include "foundation/RotateAdd.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <random>
#include <thread>
#include <vector>

namespace
{

using namespace zevo;

// The output mixing of the standard 32-bit Mersenne Twister. The generator under test hands out
// its words without this step, so the tests apply it before comparing with standard outputs.
uint32_t temper(uint32_t y)
{
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    return y ^ (y >> 18);
}

TEST(Random, CongruentialSequenceFromItsSeed)
{
    randomSeed(1);
    // The divisor is 2^52, so a draw is a 52-bit whole number turned into a fraction below 1.
    EXPECT_DOUBLE_EQ(randomUniform(), 1103947680.0 / 4503599627370496.0);
    EXPECT_DOUBLE_EQ(randomUniform(), 0.12163288081999002);
    EXPECT_DOUBLE_EQ(randomUniform(), 0.43472105744417577);

    randomSeed(-1); // sign-extended
    EXPECT_DOUBLE_EQ(randomUniform(), 1.5794462404628007e-07);

    randomSeed(1);
    std::vector<int32_t> ids;
    for (int i = 0; i < 8; ++i)
        ids.push_back(randomInt(0, 65535));
    // These are the uniform draws above, scaled to 65536 values and cut off: 0.1216329 x 65536 =
    // 7971.3 gives 7971, and 0.4347211 x 65536 = 28489.9 gives 28489.
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 7971, 28489, 26219, 19469, 57288, 48241, 13422}));
}

TEST(Random, IntegersStayInTheirRangeEvenWhenItIsWide)
{
    randomSeed(7);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i)
    {
        EXPECT_EQ(randomInt(5, 5), 5);
        const int32_t bit = randomInt(0, 1);
        ASSERT_TRUE(bit == 0 || bit == 1);
        (bit ? sawHigh : sawLow) = true;
        // hi − lo does not fit 32 bits here.
        const int32_t wide = randomInt(INT32_MIN, INT32_MAX);
        (void)wide;
        // Bounds in the wrong order are accepted here and still give a value between them, unlike
        // in the generator classes below, which return INT32_MIN.
        const int32_t reversed = randomInt(10, -10);
        ASSERT_GE(reversed, -10);
        ASSERT_LE(reversed, 10);
    }
    EXPECT_TRUE(sawLow && sawHigh);
}

class MersennePaths : public testing::TestWithParam<int32_t>
{
};

// The tests of this suite run with both values: 0 selects the scalar path and 4 the vector path.
// The expected numbers are the same, so the paths must agree word for word.
INSTANTIATE_TEST_SUITE_P(ScalarAndVector, MersennePaths, testing::Values(0, 4));

TEST_P(MersennePaths, WordsAreTheStandardGeneratorsUntempered)
{
    MersenneTwister twister(GetParam());
    EXPECT_EQ(twister.isVectorised(), GetParam() >= 4);
    twister.seed(5489);
    EXPECT_EQ(twister.bits(), 2601187879u);
    EXPECT_EQ(twister.bits(), 3919438689u);
    EXPECT_EQ(twister.bits(), 2270374771u);

    // Across many regenerations of the block.
    for (const uint32_t seed : {5489u, 0u, 0xDEADBEEFu})
    {
        twister.seed(seed);
        // A generator from the standard library with the same seed serves as the reference. Its
        // state has 624 words, so 5000 draws go through eight full blocks and into a ninth.
        std::mt19937 reference(seed);
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ(temper(twister.bits()), reference()) << "seed " << seed << " word " << i;
    }
}

TEST_P(MersennePaths, InitialisationByArrayGivesThePublishedOutputs)
{
    MersenneTwister twister(GetParam());
    const uint32_t keys[] = {0x123, 0x234, 0x345, 0x456};
    twister.seedByArray(keys, 4);
    const uint32_t published[] = {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u};
    for (const uint32_t expected : published)
        EXPECT_EQ(temper(twister.bits()), expected);
}

TEST_P(MersennePaths, DrawsOfOtherShapes)
{
    MersenneTwister twister(GetParam());
    twister.seed(5489);
    // Prepared one call ahead: the first call takes two words and returns the first.
    EXPECT_DOUBLE_EQ(twister.uniform(), 2601187879.0 / 4294967296.0);
    // The second call returns the second word of the sequence, so preparing ahead neither skips
    // nor repeats one.
    EXPECT_DOUBLE_EQ(twister.uniform(), 3919438689.0 / 4294967296.0);

    twister.seed(5489);
    const double wide = twister.uniform52();
    // All 32 bits of the first word are moved up by 20, and the top 20 bits of the second fill the
    // gap: 32 + 20 = 52 bits, divided by 2^52.
    EXPECT_DOUBLE_EQ(wide, (2601187879.0 * 1048576.0 + double(3919438689u >> 12)) / 4503599627370496.0);
    const long double extended = twister.uniform63();
    EXPECT_GE(extended, 0.0L);
    EXPECT_LT(extended, 1.0L);

    twister.seed(5489);
    // An empty range gives INT32_MIN and uses up no word, since the next draw still gets the first
    // word after seeding.
    EXPECT_EQ(twister.integer(3, 2), INT32_MIN);
    // The range has 2^32 values, one more than 32 bits can hold. The word is added to the lower
    // bound in 64 bits: -2147483648 + 2601187879 = 453704231.
    EXPECT_EQ(twister.integer(INT32_MIN, INT32_MAX), int32_t(int64_t(INT32_MIN) + 2601187879));
    // The word is scaled by multiplying and keeping the upper half: 3919438689 / 2^32 is about
    // 0.913, times 10 is 9.13, which gives 9.
    EXPECT_EQ(twister.integer(0, 9), int32_t((uint64_t(3919438689u) * 10) >> 32));
}

TEST(Random, RotateAddSequenceFromItsSeed)
{
    test::LogCapture log;
    RotateAdd generator(1);
    EXPECT_EQ(generator.bits(), 0xD9AB0BCA182296B7ull);
    EXPECT_EQ(generator.bits(), 0xF7D49B3D19DCB1B0ull);
    EXPECT_EQ(generator.bits(), 0xDCD6D26C7E7B512Cull);
    EXPECT_TRUE(log.texts().empty()); // no cycle found on the first draws

    EXPECT_EQ(generator.integer(1, 0), INT32_MIN);
    for (int i = 0; i < 1000; ++i)
    {
        const long double u = generator.uniform();
        ASSERT_GE(u, 0.0L);
        ASSERT_LT(u, 1.0L);
        const int32_t n = generator.integer(-3, 3);
        ASSERT_GE(n, -3);
        ASSERT_LE(n, 3);
    }
}

TEST(Random, IntegerOfTheWholeRangeDoesNotWrap)
{
    RotateAdd generator(9);
    // Same seed, so the twin shows the word that the integer draw will use.
    RotateAdd twin(9);
    const uint64_t bits = twin.bits();
    // The upper 32 bits of the 64-bit word are the offset. Counting the values of this range in 32
    // bits would wrap to 0.
    EXPECT_EQ(generator.integer(INT32_MIN, INT32_MAX), int32_t(int64_t(INT32_MIN) + int64_t(bits >> 32)));
}

TEST(Random, BackAtItsSeedTheGeneratorLogsAndReseeds)
{
    test::LogCapture log;
    RotateAdd generator(41);
    // Puts the state back to where seeding left it, which the next draw must notice as a finished
    // cycle.
    generator.returnToSeed();
    RotateAdd next(42);
    // The new seed is one higher than the old, 42 after 41, so the draw equals the first of a
    // fresh generator with that seed.
    EXPECT_EQ(generator.bits(), next.bits());
    ASSERT_EQ(log.texts().size(), 1u);
    EXPECT_NE(log.texts()[0].find("came back to its seeded state"), std::string::npos);
}

TEST(Random, MultiplyWithCarrySequences)
{
    MultiplyWithCarry one(1);
    for (const uint32_t expected : {3672204162u, 2131177473u, 2518281962u, 733136712u, 3115709642u})
        EXPECT_EQ(one.bits(), expected);
    MultiplyWithCarry zero(0);
    for (const uint32_t expected : {1445749771u, 2509506533u, 1448685498u})
        EXPECT_EQ(zero.bits(), expected);

    MultiplyWithCarry drawn(1);
    EXPECT_DOUBLE_EQ(drawn.uniform(), 3672204162.0 / 4294967296.0);
    // uniform has taken the first word, so this uses the second: 2131177473 / 2^32 is about 0.496,
    // times 100 gives 49.
    EXPECT_EQ(drawn.integer(0, 99), int32_t((uint64_t(2131177473u) * 100) >> 32));
    EXPECT_EQ(drawn.integer(5, 4), INT32_MIN);
}

TEST(Random, CombinedSequenceFromItsSeed)
{
    for (const uint32_t seed : {1u, 1277039024u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(seed);
        // The rotate-add half is seeded and warmed up as the rotate-add generator of the same seed (the
        // same 34 words); the multiply-with-carry half holds the next five words, not stepped before
        // the first draw.
        RotateAdd rotateAdd(seed);
        uint32_t s = seed, x[5] = {};
        // Walks the whole seeding sequence but keeps just the last five words; the ones before
        // them belong to the rotate-add half.
        for (int i = 0; i < 2 * RotateAdd::pairs + 5; ++i)
        {
            s = s * 289136453u + 1u;
            if (i >= 2 * RotateAdd::pairs)
                x[i - 2 * RotateAdd::pairs] = s;
        }
        CombinedGenerator combined(seed);
        for (int draw = 0; draw < 4; ++draw)
        {
            const uint64_t turned = rotateAdd.bits();
            // The four multipliers add up to 2111119494, so with 32-bit words and the carry the
            // sum always fits 64 bits.
            const uint64_t sum = 2111111111ull * x[3] + 1492ull * x[2] + 1776ull * x[1] + 5115ull * x[0] + x[4];
            // The words move up oldest first, as any other order would overwrite one before it is
            // copied. The low half of the sum becomes the newest word and the high half the next
            // carry.
            x[3] = x[2];
            x[2] = x[1];
            x[1] = x[0];
            x[0] = uint32_t(sum);
            x[4] = uint32_t(sum >> 32);
            const uint32_t high = std::rotl(x[4], 8) + uint32_t(turned >> 32);
            // Each half is added in 32 bits and wraps on its own, so no carry passes from the low
            // half to the high one.
            const uint32_t low = x[0] + uint32_t(turned);
            EXPECT_EQ(combined.bits(), (uint64_t(high) << 32) | low);
        }
    }
    EXPECT_EQ(CombinedGenerator(1).integer(2, 1), INT32_MIN);
}

TEST(Random, ProcessGeneratorsAreSeededTogether)
{
    // One call seeds all the shared generators. Each is then compared with a fresh object of its
    // own class, so a generator left out would show up.
    seedRandomGenerators(1277039024);
    MersenneTwister twister;
    twister.seed(1277039024u);
    EXPECT_EQ(mersenneBits(), twister.bits());
    EXPECT_EQ(mwcBits(), MultiplyWithCarry(1277039024u).bits());
    EXPECT_EQ(ranrotBits(), RotateAdd(1277039024u).bits());
    EXPECT_EQ(combinedBits(), CombinedGenerator(1277039024u).bits());
    const double first = randomUniform();
    randomSeed(1277039024);
    // Seeding the uniform generator alone with the same number gives the same first draw, so the
    // joint call seeds it in the same way.
    EXPECT_EQ(randomUniform(), first);
    EXPECT_EQ(mwcInt(1, 0), INT32_MIN);
    EXPECT_EQ(ranrotInt(1, 0), INT32_MIN);
    EXPECT_EQ(combinedInt(1, 0), INT32_MIN);
    EXPECT_EQ(mersenneInt(1, 0), INT32_MIN);
}

TEST(Random, DrawsFromSeveralThreadsStayInRange)
{
    mersenneSeed(3);
    // The threads report through one atomic flag, which is checked once after they have all been
    // joined.
    std::atomic<bool> outOfRange{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 3000; ++i)
                {
                    // The threads share these generators, and which thread gets which draw changes
                    // from run to run. The range is therefore checked, not the values.
                    const int32_t a = mersenneInt(0, 9), b = randomInt(0, 9), c = mwcInt(0, 9);
                    const double u = mersenneUniform();
                    if (a < 0 || a > 9 || b < 0 || b > 9 || c < 0 || c > 9 || u < 0.0 || u >= 1.0)
                        outOfRange = true;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(outOfRange);
}

} // namespace
