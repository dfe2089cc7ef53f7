/*
 * Checks at compile time how fourCC packs its characters, and at run time that types derived from
 * zevo::Allocator get aligned blocks and a null pointer when memory runs out. The two sanitizer
 * hooks keep the failure test usable in instrumented builds.
 */
#include "foundation/Allocator.h"
#include "foundation/FourCC.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

// The allocation-failure test asks for more memory than exists; the sanitizer must answer null
// like the system allocator does instead of stopping the program.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}

namespace
{

// The first character lands in the highest byte: 'R' is 0x52, so "RQ47" starts with 0x52.
static_assert(zevo::fourCC("RQ47") == 0x52513437u);
static_assert(zevo::fourCC("LOto") == 0x4C4F746Fu);
static_assert(zevo::fourCC("totl") == 0x746F746Cu);
static_assert(zevo::fourCC("move") == 0x6D6F7665u);

struct Small : zevo::Allocator
{
    char byte = 0;
};

struct alignas(64) Wide : zevo::Allocator
{
    float lanes[16] = {};
};

bool constructed = false;

// 2^46 bytes is 64 TiB, a size the allocation is expected to refuse. The constructor leaves a
// trace in the constructed flag.
struct Huge : zevo::Allocator
{
    Huge() { constructed = true; }
    char data[std::size_t(1) << 46];
};

TEST(Allocator, GivesAlignedBlocks)
{
    std::vector<std::unique_ptr<Small>> smalls;
    for (int i = 0; i < 8; ++i)
    {
        smalls.emplace_back(new Small);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(smalls.back().get()) % 16, 0u);
    }
    std::unique_ptr<Small[]> array(new Small[5]);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array.get()) % 16, 0u);
    std::unique_ptr<Wide> wide(new Wide);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide.get()) % 64, 0u);
}

TEST(Allocator, FailedAllocationYieldsNullWithoutConstructing)
{
    // The language skips the constructor on a null block if the allocation function is declared
    // non-throwing. Otherwise the constructor would run on address zero.
    Huge* huge = new Huge;
    EXPECT_EQ(huge, nullptr);
    EXPECT_FALSE(constructed);
}

} // namespace
