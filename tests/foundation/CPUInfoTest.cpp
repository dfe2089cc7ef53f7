/*
 * Checks how CPUAssembly and the SIMD grading read a processor, mostly through FakeProbe, which
 * answers from a table of CPUID leaves and from scripted counters. A test fills the probe, passes
 * it to CPUAssembly, calls query() and then reads the getters, while gradeSIMDLevel and
 * cpuVendorText take the probe directly. The last test runs on the real processor, so it checks
 * lower bounds instead of exact values.
 */
#include "foundation/CPUInfo.h"
#include "foundation/System.h"
#include "foundation/Utf8.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace zevo;
using platform::CpuidResult;

namespace
{

// Packs four characters as CPUID registers hold them, the first in the lowest byte: "Genu" gives
// 0x756E6547. The casts through uint8_t keep a negative char from spreading its sign into the
// higher bytes.
uint32_t word(const char* four)
{
    return uint32_t(uint8_t(four[0])) | uint32_t(uint8_t(four[1])) << 8 | uint32_t(uint8_t(four[2])) << 16 |
           uint32_t(uint8_t(four[3])) << 24;
}

// Builds the value CPUID leaf 1 returns in EAX. Nothing is masked, so an argument too wide for its
// field would spill into the next one. For example, signature(15, 15, 2, 7, 9) is 0x270FF9.
uint32_t signature(uint32_t family, uint32_t model, uint32_t extFamily = 0, uint32_t extModel = 0,
                   uint32_t stepping = 0)
{
    return extFamily << 20 | extModel << 16 | family << 8 | model << 4 | stepping;
}

// A processor made up by the test: its CPUID leaves, a counter that moves a tenth of a second per
// look, and a time-stamp counter that moves by ticksPerSecond over the measurement.
class FakeProbe : public platform::CpuProbe
{
public:
    FakeProbe(const std::string& vendor, uint32_t signature, uint32_t edx = 0, uint32_t ecx = 0)
    {
        // The registers are listed as eax, ebx, ecx, edx, but the vendor text runs through ebx,
        // edx, ecx, so characters 8 to 11 come before characters 4 to 7. The vendor must have 12
        // characters, as word() reads four at each offset. The leading 1 is the highest basic
        // leaf.
        leaves[0] = {1, word(vendor.c_str()), word(vendor.c_str() + 8), word(vendor.c_str() + 4)};
        leaves[1] = {signature, 0, ecx, edx};
    }

    bool hasCpuid() const override { return cpuidPresent; }
    CpuidResult cpuid(uint32_t leaf) const override
    {
        const auto it = leaves.find(leaf);
        // A leaf that is not in the map reads as zeros, so a probe without extended leaves reports
        // 0 as its highest extended leaf.
        return it == leaves.end() ? CpuidResult{} : it->second;
    }
    // Calls alternate between 5000 and 5000 + ticksPerSecond, so a start and end pair differs by
    // exactly ticksPerSecond. An odd number of reads would swap the two values for the next pair.
    uint64_t timestamp() const override { return 5000 + (timestamps++ % 2 ? ticksPerSecond : 0); }
    // Moves on by 1000000 counts per call, so a loop that waits for this counter ends without real
    // time passing.
    uint64_t counter() const override { return now += frequency / 10; }
    uint64_t counterFrequency() const override { return frequency; }
    bool keepsSSEState() const override { return keepsState; }

    std::map<uint32_t, CpuidResult> leaves;
    bool cpuidPresent = true;
    bool keepsState = true;
    uint64_t ticksPerSecond = 2400000000u;
    static constexpr uint64_t frequency = 10000000;
    mutable uint64_t now = 0;
    mutable int timestamps = 0;
};

} // namespace

TEST(CPUInfo, NamesFromTheTable)
{
    struct Case
    {
        const char* vendor;
        uint32_t signature;
        const char* name;
    };
    // Signatures that share a family and model can still differ in name by their extended fields,
    // as the two AMD rows with extended models 4 and 5 show. The unknown rows cover known vendors
    // as well as an unfamiliar one.
    const Case cases[] = {
        {"GenuineIntel", signature(15, 0, 1), "INTEL Itanium 2 (IA-64)"},
        {"GenuineIntel", signature(6, 12), "unknown"},
        {"GenuineIntel", signature(6, 8), "INTEL  Pentium III Coppermine"},
        {"GenuineIntel", signature(4, 0), "INTEL 486 DX-25/33"},
        {"GenuineIntel", signature(7, 3), "INTEL Itanium"},
        {"GenuineIntel", signature(15, 15, 0, 2), "INTEL Pentium IV (0.13 \xC2\xB5m)"},
        // The extended model counts only with model 15.
        {"GenuineIntel", signature(15, 2, 0, 3), "INTEL Pentium IV (0.18 \xC2\xB5m)"},
        {"GenuineIntel", signature(6, 10, 0, 10), "INTEL  Pentium III (0.18um)"},
        {"AuthenticAMD", signature(15, 15, 0, 4), "AMD Athlon 64"},
        {"AuthenticAMD", signature(15, 15, 0, 5), "AMD Athlon 64FX Operon"},
        {"AuthenticAMD", signature(15, 1, 11), "unknown"},
        {"AuthenticAMD", signature(5, 2), "AMD K5"},
        {"AuthenticAMD", signature(5, 13), "AMD K6-3+"},
        {"AuthenticAMD", signature(6, 10), "AMD Athlon Barton"},
        {"CentaurHauls", signature(6, 9), "Centaur"},
        {"CentaurHauls", signature(15, 15, 3, 3), "Centaur"},
        {"CyrixInstead", signature(5, 4), "Cyrix"},
        {"SomethingNew", signature(6, 1), "unknown"},
    };
    for (const Case& c : cases)
    {
        FakeProbe probe(c.vendor, c.signature);
        CPUAssembly cpu(probe);
        ASSERT_TRUE(cpu.query());
        EXPECT_EQ(cpu.getName(), c.name) << c.vendor << " " << std::hex << c.signature;
        // Some names hold the micro sign, written here as its two UTF-8 bytes C2 B5.
        EXPECT_TRUE(isUtf8(cpu.getName())) << "the name goes to the log";
        EXPECT_EQ(cpu.getVendor(), c.vendor);
    }
}

TEST(CPUInfo, SignatureFeaturesAndClock)
{
    // Bits 23, 25 and 26 of EDX announce MMX, SSE and SSE2.
    FakeProbe probe("GenuineIntel", signature(15, 15, 2, 7, 9), 1u << 23 | 1u << 25 | 1u << 26);
    // The highest extended leaf has to reach 0x80000001 for that leaf to be valid. Bit 31 of its
    // EDX announces 3DNow!.
    probe.leaves[0x80000000u] = {0x80000008u, 0, 0, 0};
    probe.leaves[0x80000001u] = {0, 0, 0, 1u << 31};
    CPUAssembly cpu(probe);
    ASSERT_TRUE(cpu.query());
    EXPECT_EQ(cpu.getFamily(), 15);
    EXPECT_EQ(cpu.getModel(), 15);
    EXPECT_EQ(cpu.getStepping(), 9);
    EXPECT_EQ(cpu.getExtFamily(), 2);
    EXPECT_EQ(cpu.getExtModel(), 7);
    EXPECT_TRUE(cpu.hasMMX());
    EXPECT_TRUE(cpu.hasSSE());
    EXPECT_TRUE(cpu.hasSSE2());
    EXPECT_TRUE(cpu.has3DNow());
    EXPECT_EQ(cpu.getClockMHz(), 2288u); // 2400000000 / 2^20
    EXPECT_EQ(System::getCPUDescription(cpu), "unknown @ 2288MHz");

    FakeProbe plain("AuthenticAMD", signature(6, 2), 1u << 23);
    CPUAssembly older(plain);
    ASSERT_TRUE(older.query());
    EXPECT_TRUE(older.hasMMX());
    EXPECT_FALSE(older.hasSSE());
    EXPECT_FALSE(older.has3DNow()); // no extended leaves at all
    EXPECT_EQ(older.getExtModel(), 0);
}

// The leaves are filled in and announce MMX, so the zeros and empty texts come from cpuidPresent
// alone. The grading has to respect it as well.
TEST(CPUInfo, WithoutCpuidEverythingStaysZero)
{
    FakeProbe probe("GenuineIntel", signature(6, 8), 1u << 23);
    probe.cpuidPresent = false;
    CPUAssembly cpu(probe);
    EXPECT_FALSE(cpu.query());
    EXPECT_EQ(cpu.getName(), "");
    EXPECT_EQ(cpu.getVendor(), "");
    EXPECT_EQ(cpu.getFamily(), 0);
    EXPECT_EQ(cpu.getClockMHz(), 0u);
    EXPECT_FALSE(cpu.hasMMX());
    EXPECT_EQ(gradeSIMDLevel(probe), 0);
}

TEST(CPUInfo, SIMDGrades)
{
    constexpr uint32_t mmx = 1u << 23, cmov = 1u << 15, fxsr = 1u << 24, sse = 1u << 25, sse2 = 1u << 26;
    struct Case
    {
        uint32_t edx, ecx;
        bool keepsState;
        int32_t level;
    };
    // Each grade needs the ones below it: 1 is MMX, 2 adds CMOV, 3 adds FXSR with SSE, 4 adds
    // SSE2, and 5 adds SSE3, which is bit 0 of ECX. Without MMX the grade is 0 whatever else is
    // set. If the SSE state is not kept, the grade stops at 2 even with all the bits set.
    const Case cases[] = {
        {0, 0, true, 0},
        {cmov | fxsr | sse | sse2, 1, true, 0},
        {mmx, 0, true, 1},
        {mmx | cmov, 0, true, 2},
        {mmx | cmov | sse, 0, true, 2},
        {mmx | cmov | fxsr, 0, true, 2},
        {mmx | cmov | fxsr | sse, 0, true, 3},
        {mmx | cmov | fxsr | sse, 0, false, 2},
        {mmx | cmov | fxsr | sse | sse2, 0, true, 4},
        {mmx | cmov | fxsr | sse | sse2, 1, true, 5},
        {mmx | cmov | fxsr | sse | sse2, 1, false, 2},
    };
    for (const Case& c : cases)
    {
        FakeProbe probe("GenuineIntel", signature(6, 8), c.edx, c.ecx);
        probe.keepsState = c.keepsState;
        EXPECT_EQ(gradeSIMDLevel(probe), c.level) << std::hex << c.edx << " " << c.ecx << " " << c.keepsState;
    }
    FakeProbe noLeaves("GenuineIntel", signature(6, 8), mmx | cmov);
    // With 0 as the highest basic leaf, leaf 1 does not count, so the MMX and CMOV bits stored
    // there must not raise the grade.
    noLeaves.leaves[0].eax = 0;
    EXPECT_EQ(gradeSIMDLevel(noLeaves), 0);
}

TEST(CPUInfo, TextsOfVendorAndClockRate)
{
    FakeProbe probe("CentaurHauls", signature(6, 9));
    EXPECT_EQ(cpuVendorText(probe), "CentaurHauls");
    CPUAssembly cpu(probe);
    // The default tick rate gives 2288 MHz. Dividing by 1000 and rounding to one decimal would
    // give 2.3, so the expected 2.2 tells the two apart.
    EXPECT_EQ(cpuClockRateText(cpu), "2.2 GB");
}

TEST(CPUInfo, ThisProcessor)
{
    CPUAssembly cpu(platform::hardwareCpuProbe(), 0.01);
    ASSERT_TRUE(cpu.query());
    EXPECT_EQ(cpu.getVendor().size(), 12u);
    EXPECT_GT(cpu.getClockMHz(), 100u);
    EXPECT_TRUE(cpu.hasSSE2()); // every x86-64 processor
    const int32_t level = getSIMDLevel();
    // Grade 4 needs MMX, CMOV, FXSR, SSE and SSE2, which are all part of the x86-64 baseline.
    EXPECT_GE(level, 4);
    EXPECT_EQ(simdLevel.load(), level);
    EXPECT_TRUE(System::hasSSE2());
}
