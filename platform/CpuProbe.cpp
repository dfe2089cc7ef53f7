#include "platform/CpuProbe.h"

#include <time.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define ZEVO_X86 1
#endif

namespace zevo::platform
{

namespace
{

class HardwareCpuProbe final : public CpuProbe
{
public:
    bool hasCpuid() const override
    {
#if defined(__x86_64__)
        return true; // every x86-64 processor has it
#elif ZEVO_X86
        return __get_cpuid_max(0, nullptr) != 0; // tests the flags bit first
#else
        return false;
#endif
    }

    CpuidResult cpuid(uint32_t leaf) const override
    {
        CpuidResult r;
#if ZEVO_X86
        __cpuid(leaf, r.eax, r.ebx, r.ecx, r.edx);
#else
        (void)leaf;
#endif
        return r;
    }

    uint64_t timestamp() const override
    {
#if ZEVO_X86
        return __rdtsc();
#else
        return counter();
#endif
    }

    uint64_t counter() const override
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
    }

    uint64_t counterFrequency() const override
    {
        return 1000000000u;
    }

    bool keepsSSEState() const override
    {
#if defined(__x86_64__)
        // Byte 268 of the save area is the top word of XMM6. The whole round trip is one asm block so
        // the compiler cannot use XMM6 in between; the register's own value goes back at the end.
        alignas(16) unsigned char area[512];
        uint32_t original = 0, changed = 0, readBack = 0;
        asm volatile("fxsave (%[area])\n\t"
                     "movl 268(%[area]), %[original]\n\t"
                     "movl %[original], %[changed]\n\t"
                     "xorl $0xD95A34BE, %[changed]\n\t"
                     "movl %[changed], 268(%[area])\n\t"
                     "fxrstor (%[area])\n\t"
                     "movl %[original], 268(%[area])\n\t"
                     "fxsave (%[area])\n\t"
                     "movl 268(%[area]), %[readBack]\n\t"
                     "movl %[original], 268(%[area])\n\t"
                     "fxrstor (%[area])\n\t"
                     : [original] "=&r"(original), [changed] "=&r"(changed), [readBack] "=&r"(readBack)
                     : [area] "r"(area)
                     : "memory", "xmm6");
        return readBack == changed;
#else
        return false;
#endif
    }
};

const HardwareCpuProbe probe;

} // namespace

const CpuProbe& hardwareCpuProbe()
{
    return probe;
}

} // namespace zevo::platform
