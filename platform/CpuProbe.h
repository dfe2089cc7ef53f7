#pragma once

#include <cstdint>

namespace zevo::platform
{

struct CpuidResult
{
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// What the processor tells about itself; the hardware probe asks the real one, tests give fakes.
class CpuProbe
{
public:
    virtual ~CpuProbe() = default;

    // False when the processor has no CPUID instruction (bit 21 of the flags cannot be toggled).
    virtual bool hasCpuid() const = 0;
    virtual CpuidResult cpuid(uint32_t leaf) const = 0;
    // The time-stamp counter.
    virtual uint64_t timestamp() const = 0;
    // A high-resolution counter and its ticks per second.
    virtual uint64_t counter() const = 0;
    virtual uint64_t counterFrequency() const = 0;
    // True when a changed XMM register survives FXRSTOR and FXSAVE, that is when the operating
    // system keeps the SSE state.
    virtual bool keepsSSEState() const = 0;
};

const CpuProbe& hardwareCpuProbe();

} // namespace zevo::platform
