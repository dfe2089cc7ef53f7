/*
 * Pins down the number helpers and the aligned allocator by tables, known end points and
 * comparison with the standard library. The tests share no state and call the functions directly.
 */
#include "foundation/NumberUtilities.h"
#include "foundation/AlignedMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace zevo;

TEST(NumberUtilities, PowersOfTwo)
{
    // Zero counts as a power of two and maps to itself. Otherwise next is the smallest power not
    // below n and previous the largest not above it: 5 gives 8 and 4, while 8 gives 8 twice.
    const struct
    {
        uint32_t n, next, previous;
        bool power;
    } cases[] = {
        {0, 0, 0, true},
        {1, 1, 1, true},
        {3, 4, 2, false},
        {5, 8, 4, false},
        {8, 8, 8, true},
        {1023, 1024, 512, false},
        {(1u << 31) - 1, 1u << 31, 1u << 30, false},
        {1u << 31, 1u << 31, 1u << 31, true},
        {(1u << 31) + 1, 0, 1u << 31, false}, // no larger power in 32 bits
        {UINT32_MAX, 0, 1u << 31, false},     // -1 taken as its unsigned value
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(nextPowerOfTwo(c.n), c.next) << c.n;
        EXPECT_EQ(previousPowerOfTwo(c.n), c.previous) << c.n;
        EXPECT_EQ(isPowerOfTwo(c.n), c.power) << c.n;
    }
}

TEST(NumberUtilities, CurvesMapTheirEnds)
{
    EXPECT_FLOAT_EQ(fastExp2(0.0f), 1.0f);
    EXPECT_NEAR(fastExp2(1.0f), 2.000000236f, 1e-6f);
    // Compares the ratio because the results span a wide range: at 20 the true value is 1048576,
    // so the allowed error there is about 2097.
    for (const float x : {-10.3f, -1.5f, -0.25f, 0.4f, 0.5f, 3.7f, 20.0f})
        EXPECT_NEAR(fastExp2(x) / std::exp2(x), 1.0f, 2e-3f) << x;
    EXPECT_EQ(fastExp2(1000.0f), INFINITY);
    EXPECT_EQ(fastExp2(-1000.0f), 0.0f);

    EXPECT_FLOAT_EQ(logCurve(0.0f), 0.0f);
    EXPECT_NEAR(logCurve(1.0f), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(expCurve(0.0f), 0.0f);
    EXPECT_NEAR(expCurve(1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(expCurve(logCurve(0.3f)) / 0.3f, 1.0f, 1e-5f);
    EXPECT_DOUBLE_EQ(softCurve(0.0), 0.0);
    EXPECT_NEAR(softCurve(1.0), 0.999999986, 1e-9);
    EXPECT_DOUBLE_EQ(softCurve(-2.0), -softCurve(2.0));
}

TEST(NumberUtilities, ErrorFunctionsMatchTheLibrary)
{
    for (const float x : {0.0f, 1e-6f, 0.3f, -0.8f, 1.5f, 2.2f, -2.2f, 2.21f, 3.0f, -4.5f, 9.0f, 30.0f})
    {
        EXPECT_NEAR(errorFunction(x, 1e-7f), std::erf(x), 2e-7f) << x;
        // For negative x the result nears 2, so the tolerance grows with it.
        EXPECT_NEAR(complementaryErrorFunction(x, 1e-7f), std::erfc(x), 2e-7f * std::fmax(1.0f, std::erfc(x)))
            << x;
    }
    // erfc(4) is about 1.5e-8, below the absolute tolerance above, so only a ratio tests it.
    EXPECT_NEAR(complementaryErrorFunction(4.0f, 1e-7f) / std::erfc(4.0f), 1.0f, 1e-5f);
    EXPECT_TRUE(std::isnan(errorFunction(NAN, 1e-7f))) << "and it returns";
}

TEST(NumberUtilities, AlignedBlocksKeepTheirDistanceBelowTheResult)
{
    for (const size_t alignment : {1u, 2u, 4u, 16u, 64u, 4096u})
    {
        auto* p = static_cast<unsigned char*>(alignedAlloc(100, alignment));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
        uint32_t distance = 0;
        // The four bytes just below the result hold the distance. Alignment 1 allows exactly 5,
        // alignment 16 allows 5 to 20.
        std::memcpy(&distance, p - 4, 4);
        EXPECT_GE(distance, 5u);
        EXPECT_LE(distance, alignment + 4);
        std::memset(p, 0xab, 100);
        alignedFree(p);
    }
    // An alignment that is no power of two and a size that would wrap both give null.
    EXPECT_EQ(alignedAlloc(10, 3), nullptr);
    EXPECT_EQ(alignedAlloc(SIZE_MAX - 2, 16), nullptr);
    alignedFree(nullptr);
}
