/*
 * Identifies the processor through a probe, measures its clock rate and grades its SIMD support.
 * query() resets the stored fields, takes the vendor text and signature from CPUID, splits the
 * signature into family, model and stepping, times the time-stamp counter, and looks up the name
 * last because the lookup needs those fields. The getters return what the latest query() stored,
 * so they are empty or zero before it. SIMD grading needs no CPUAssembly object: it reads the
 * probe directly, and getSIMDLevel leaves its result in a process-wide atomic.
 */
#include "foundation/CPUInfo.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace zevo
{

// Atomic, so a thread can read the level while another one is grading.
std::atomic<int32_t> simdLevel{0};

namespace
{

// Wildcard of a table column. It is negative, so it cannot equal a field value, which is unsigned.
constexpr int any = -1;

// One row of the name table. Each number is either the exact value required or the wildcard; the
// vendor must match exactly.
struct NameEntry
{
    const char* vendor;
    int family;
    int model;
    int extFamily;
    int extModel;
    const char* name;
};

// First match wins, so the catch-all rows of a vendor come after its specific ones.
const NameEntry nameTable[] = {
    {"GenuineIntel", 4, 0, any, any, "INTEL 486 DX-25/33"},
    {"GenuineIntel", 4, 1, any, any, "INTEL 486 DX-50"},
    {"GenuineIntel", 4, 2, any, any, "INTEL 486 SX"},
    {"GenuineIntel", 4, 3, any, any, "INTEL 486 DX2"},
    {"GenuineIntel", 4, 4, any, any, "INTEL 486 SL"},
    {"GenuineIntel", 4, 5, any, any, "INTEL 486 SX2"},
    {"GenuineIntel", 4, 7, any, any, "INTEL 486 DX2-WB"},
    {"GenuineIntel", 4, 8, any, any, "INTEL 486 DX4"},
    {"GenuineIntel", 4, 9, any, any, "INTEL 486 DX4-WB"},
    {"GenuineIntel", 5, 0, any, any, "INTEL Pentium 60/66 A-step"},
    {"GenuineIntel", 5, 1, any, any, "INTEL Pentium 60/66"},
    {"GenuineIntel", 5, 2, any, any, "INTEL Pentium 75-200"},
    {"GenuineIntel", 5, 3, any, any, "INTEL OverDrive PODP5V83"},
    {"GenuineIntel", 5, 4, any, any, "INTEL Pentium MMX"},
    {"GenuineIntel", 5, 7, any, any, "INTEL Mobile Pentium 75-200"},
    {"GenuineIntel", 5, 8, any, any, "INTEL Mobile Pentium MMX"},
    {"GenuineIntel", 6, 1, any, any, "INTEL  Pentium Pro A-Step"},
    {"GenuineIntel", 6, 2, any, any, "INTEL  Pentium Pro"},
    {"GenuineIntel", 6, 3, any, any, "INTEL  Pentium II Klamath"},
    {"GenuineIntel", 6, 5, any, any, "INTEL  Pentium II Deschutes"},
    {"GenuineIntel", 6, 6, any, any, "INTEL  Celeron Mendocino"},
    {"GenuineIntel", 6, 7, any, any, "INTEL  Pentium III Katmai"},
    {"GenuineIntel", 6, 8, any, any, "INTEL  Pentium III Coppermine"},
    {"GenuineIntel", 6, 9, any, any, "INTEL  Mobile Pentium III"},
    {"GenuineIntel", 6, 10, any, any, "INTEL  Pentium III (0.18um)"},
    {"GenuineIntel", 6, 11, any, any, "INTEL  Pentium III (0.13um)"},
    {"GenuineIntel", 7, any, any, any, "INTEL Itanium"},
    {"GenuineIntel", 15, any, 1, any, "INTEL Itanium 2 (IA-64)"},
    // The micro sign in UTF-8, as every text the log holds.
    {"GenuineIntel", 15, any, 0, 0, "INTEL Pentium IV (0.18 \xC2\xB5m)"},
    {"GenuineIntel", 15, any, 0, 1, "INTEL Pentium IV (0.18 \xC2\xB5m)"},
    {"GenuineIntel", 15, any, 0, 2, "INTEL Pentium IV (0.13 \xC2\xB5m)"},
    {"GenuineIntel", 15, any, 0, 3, "INTEL Pentium IV (0.09 \xC2\xB5m)"},
    {"AuthenticAMD", 4, 3, any, any, "AMD 486 DX2"},
    {"AuthenticAMD", 4, 7, any, any, "AMD 486 DX2-WB"},
    {"AuthenticAMD", 4, 8, any, any, "AMD 486 DX4"},
    {"AuthenticAMD", 4, 9, any, any, "AMD 486 DX4-WB"},
    {"AuthenticAMD", 4, 14, any, any, "AMD Am5x86-WT"},
    {"AuthenticAMD", 4, 15, any, any, "AMD Am5x86-WB"},
    {"AuthenticAMD", 5, 0, any, any, "AMD K5 SSA5"},
    {"AuthenticAMD", 5, 1, any, any, "AMD K5"},
    {"AuthenticAMD", 5, 2, any, any, "AMD K5"},
    {"AuthenticAMD", 5, 3, any, any, "AMD K5"},
    {"AuthenticAMD", 5, 6, any, any, "AMD K6"},
    {"AuthenticAMD", 5, 7, any, any, "AMD K6"},
    {"AuthenticAMD", 5, 8, any, any, "AMD K6-2"},
    {"AuthenticAMD", 5, 9, any, any, "AMD K6-3"},
    {"AuthenticAMD", 5, 13, any, any, "AMD K6-3+"},
    {"AuthenticAMD", 6, 0, any, any, "AMD Athlon (25um)"},
    {"AuthenticAMD", 6, 1, any, any, "AMD Athlon (25um)"},
    {"AuthenticAMD", 6, 2, any, any, "AMD Athlon (18um)"},
    {"AuthenticAMD", 6, 3, any, any, "AMD Duron"},
    {"AuthenticAMD", 6, 4, any, any, "AMD Athlon Thunderbird"},
    {"AuthenticAMD", 6, 6, any, any, "AMD Athlon Palamino"},
    {"AuthenticAMD", 6, 7, any, any, "AMD Duron Morgan"},
    {"AuthenticAMD", 6, 8, any, any, "AMD Athlon Thoroughbred"},
    {"AuthenticAMD", 6, 10, any, any, "AMD Athlon Barton"},
    {"AuthenticAMD", 15, any, 0, 4, "AMD Athlon 64"},
    {"AuthenticAMD", 15, any, 0, 5, "AMD Athlon 64FX Operon"},
    {"CyrixInstead", any, any, any, any, "Cyrix"},
    {"CentaurHauls", any, any, any, any, "Centaur"},
};

// The uint16_t is widened to int before the comparison, so even 65535 does not look like the
// wildcard -1.
bool matches(int wanted, uint16_t value)
{
    return wanted == any || wanted == value;
}

// Appends the four bytes lowest first, the order in which CPUID packs text into a register:
// 0x756E6547 becomes "Genu".
void appendRegister(std::string& text, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        text += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

std::string cpuName(const std::string& vendor, uint16_t family, uint16_t model, uint16_t extFamily,
                    uint16_t extModel)
{
    // "GenuineIntel" with family 6 and model 8 passes over the family 4 and 5 rows and stops at
    // the Coppermine row, whatever the extended values are.
    for (const NameEntry& entry : nameTable)
        if (vendor == entry.vendor && matches(entry.family, family) && matches(entry.model, model) &&
            matches(entry.extFamily, extFamily) && matches(entry.extModel, extModel))
            return entry.name;
    return "unknown";
}

// The probe is kept by reference and must outlive this object. A zero, negative or NaN duration
// becomes one second, because measureClockRate divides by it.
CPUAssembly::CPUAssembly(const platform::CpuProbe& probe, double measureSeconds)
    : probe_(probe), measureSeconds_(measureSeconds > 0 ? measureSeconds : 1.0)
{
}

bool CPUAssembly::query()
{
    // Everything is cleared before the first question, so a failed query leaves nothing from an
    // earlier one. The zero bytes also terminate the two texts copied in below.
    std::memset(vendor_, 0, sizeof vendor_);
    std::memset(name_, 0, sizeof name_);
    clockTicks_ = 0;
    family_ = model_ = stepping_ = extFamily_ = extModel_ = 0;
    features_ = 0;
    if (!probe_.hasCpuid())
        return false;

    const std::string vendorText = cpuVendorText(probe_);
    // Copies at most 12 bytes into the 13-byte array, so the last byte stays the terminator.
    std::memcpy(vendor_, vendorText.data(), std::min(vendorText.size(), sizeof vendor_ - 1));

    const platform::CpuidResult leaf1 = probe_.cpuid(1);
    const uint32_t signature = leaf1.eax, features1 = leaf1.edx;
    uint32_t features2 = 0;
    // The extended feature leaf is read only when the processor answers with a number in the
    // extended range. Otherwise features2 stays zero and 3DNow! counts as absent.
    if (probe_.cpuid(0x80000000u).eax >= 0x80000000u)
        features2 = probe_.cpuid(0x80000001u).edx;

    // Gathers bits 23, 25 and 26 of leaf 1 and bit 31 of the extended leaf into the low four bits
    // that the has... getters test. MMX, SSE and SSE2 without 3DNow! give 1 + 4 + 8 = 13.
    features_ = ((features1 >> 23) & 1u) | (((features2 >> 31) & 1u) << 1) | (((features1 >> 25) & 1u) << 2) |
                (((features1 >> 26) & 1u) << 3);

    // Signature 0xF29 splits into family 15, model 2 and stepping 9. The extended values are
    // stored apart and not added to the base ones, because the name table matches them in columns
    // of their own.
    family_ = static_cast<uint16_t>((signature >> 8) & 15);
    if (family_ == 15)
        extFamily_ = static_cast<uint16_t>((signature >> 20) & 255);
    model_ = static_cast<uint16_t>((signature >> 4) & 15);
    if (model_ == 15)
        extModel_ = static_cast<uint16_t>((signature >> 16) & 15);
    stepping_ = static_cast<uint16_t>(signature & 15);

    // Blocks the caller for the whole measuring time, so query() takes at least that long.
    clockTicks_ = measureClockRate();

    const std::string found = cpuName(vendor_, family_, model_, extFamily_, extModel_);
    // A name longer than 30 bytes would be cut here, again to keep the terminator.
    std::memcpy(name_, found.data(), std::min(found.size(), sizeof name_ - 1));
    return true;
}

// Counts time-stamp ticks while the high-resolution counter advances by measureSeconds_, then
// scales to one second. With a frequency of 1,000,000,000 and 0.5 seconds it waits 500,000,000
// counts, and 1,200,000,000 ticks give a rate of 2,400,000,000. It returns the rate without
// storing it; query() does that.
uint64_t CPUAssembly::measureClockRate()
{
    const uint64_t frequency = probe_.counterFrequency();
    const uint64_t start = probe_.timestamp();
    const uint64_t target =
        probe_.counter() + static_cast<uint64_t>(static_cast<double>(frequency) * measureSeconds_);
    // Spins instead of sleeping: the division below assumes that exactly measureSeconds_ went by,
    // and a sleep could overrun it.
    while (probe_.counter() < target)
    {
    }
    const uint64_t ticks = probe_.timestamp() - start;
    return static_cast<uint64_t>(static_cast<double>(ticks) / measureSeconds_);
}

// The text lies in EBX, EDX, ECX in that order, as in "Genu", "ineI", "ntel". The result has 12
// characters, or none when there is no CPUID.
std::string cpuVendorText(const platform::CpuProbe& probe)
{
    std::string text;
    if (!probe.hasCpuid())
        return text;
    const platform::CpuidResult leaf0 = probe.cpuid(0);
    appendRegister(text, leaf0.ebx);
    appendRegister(text, leaf0.edx);
    appendRegister(text, leaf0.ecx);
    return text;
}

std::string cpuClockRateText(ICPUInfo& info)
{
    static const char* const units[] = {"", " KB", " MB", " GB"};
    double value = static_cast<double>(info.measureClockRate());
    int unit = 0;
    while (value >= 1024 && unit < 3)
    {
        value /= 1024;
        ++unit;
    }
    char text[64];
    // to_chars ignores the locale, so the decimal mark is a point everywhere.
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, unit == 0 ? 0 : 1).ptr;
    return std::string(text, end) + units[unit];
}

// Climbs from the lowest level and stops at the first missing feature, so a level implies those
// under it. Leaf 0 returns the highest basic leaf; zero means that leaf 1 cannot be asked.
int32_t gradeSIMDLevel(const platform::CpuProbe& probe)
{
    if (!probe.hasCpuid() || probe.cpuid(0).eax == 0)
        return 0;
    const platform::CpuidResult leaf1 = probe.cpuid(1);
    const auto has = [&](int bit) { return (leaf1.edx >> bit) & 1u; };
    if (!has(23)) // MMX
        return 0;
    if (!has(15)) // CMOV
        return 1;
    if (!has(24) || !has(25)) // FXSAVE, SSE
        return 2;
    // SSE3 (ECX bit 0) counts only together with SSE2: without bit 26 the level stays 3 even if
    // the SSE3 bit is set.
    int32_t level = 3;
    if (has(26)) // SSE2
        level = (leaf1.ecx & 1u) ? 5 : 4;
    // SSE is no use when the operating system does not keep the registers across task switches.
    if (!probe.keepsSSEState())
        level = 2;
    return level;
}

// Grades afresh on every call and returns its own result, not a second read of the shared value.
int32_t getSIMDLevel()
{
    const int32_t level = gradeSIMDLevel(platform::hardwareCpuProbe());
    simdLevel.store(level);
    return level;
}

} // namespace zevo
