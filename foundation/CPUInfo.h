#pragma once

#include "platform/CpuProbe.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace zevo
{

// What is known about the processor.
class ICPUInfo
{
public:
    virtual ~ICPUInfo() = default;

    // Fills every field; false, with all of them zero, when the processor cannot be asked.
    virtual bool query() = 0;
    // Time-stamp ticks in one second of the high-resolution counter; blocks the caller that long.
    virtual uint64_t measureClockRate() = 0;
    // The clock as ticks / 2^20, as it has always been reported (2.4 GHz reads 2288).
    virtual uint32_t getClockMHz() const = 0;
    virtual std::string getName() const = 0;
    virtual std::string getVendor() const = 0;
    virtual uint16_t getFamily() const = 0;
    virtual uint16_t getModel() const = 0;
    virtual uint16_t getStepping() const = 0;
    virtual bool hasMMX() const = 0;
    virtual bool hasSSE() const = 0;
    virtual bool hasSSE2() const = 0;
    virtual bool has3DNow() const = 0;
};

// The processor through CPUID and the time-stamp counter, named from a table of the processors the
// framework knows.
class CPUAssembly : public ICPUInfo
{
public:
    // measureSeconds: how long measureClockRate watches the counter; the rate is scaled to one second.
    explicit CPUAssembly(const platform::CpuProbe& probe = platform::hardwareCpuProbe(),
                         double measureSeconds = 1.0);

    bool query() override;
    uint64_t measureClockRate() override;
    uint32_t getClockMHz() const override { return static_cast<uint32_t>(clockTicks_ >> 20); }
    std::string getName() const override { return name_; }
    std::string getVendor() const override { return vendor_; }
    uint16_t getFamily() const override { return family_; }
    uint16_t getModel() const override { return model_; }
    uint16_t getStepping() const override { return stepping_; }
    bool hasMMX() const override { return (features_ & 1u) != 0; }
    bool hasSSE() const override { return (features_ & 4u) != 0; }
    bool hasSSE2() const override { return (features_ & 8u) != 0; }
    bool has3DNow() const override { return (features_ & 2u) != 0; }

    uint16_t getExtFamily() const { return extFamily_; }
    uint16_t getExtModel() const { return extModel_; }

private:
    const platform::CpuProbe& probe_;
    double measureSeconds_;

    char vendor_[13] = {};
    char name_[31] = {};
    uint64_t clockTicks_ = 0;
    uint16_t family_ = 0, model_ = 0, stepping_ = 0;
    uint16_t extFamily_ = 0, extModel_ = 0;
    uint32_t features_ = 0; // bit 0 MMX, bit 1 3DNow!, bit 2 SSE, bit 3 SSE2
};

// The name table: the first matching entry, else "unknown".
std::string cpuName(const std::string& vendor, uint16_t family, uint16_t model, uint16_t extFamily,
                    uint16_t extModel);

// The CPUID vendor text, read afresh.
std::string cpuVendorText(const platform::CpuProbe& probe = platform::hardwareCpuProbe());
// A new clock measurement in the largest unit of 1024 it reaches ("2.2 GB").
std::string cpuClockRateText(ICPUInfo& info);

// SIMD levels: 0 none, 1 MMX, 2 MMX and CMOV (also when FXSAVE or SSE is missing, or the operating
// system does not keep the SSE registers), 3 SSE, 4 SSE2, 5 SSE3.
int32_t gradeSIMDLevel(const platform::CpuProbe& probe);
// Grades this processor and keeps the level in simdLevel.
int32_t getSIMDLevel();
// The level found by the last getSIMDLevel; 0 before.
extern std::atomic<int32_t> simdLevel;

} // namespace zevo
