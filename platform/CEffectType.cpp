/*
 * Describes an effect type and makes its instances through the creator function that was set on
 * it.
 */
#include "platform/CEffectType.h"

#include "platform/CProcess.h"

#include <algorithm>

namespace zevo::platform
{

CEffectType::CEffectType(EffectFormat format, uint32_t typeCode, uint32_t productCode, int32_t category,
                         int32_t value)
    : format_(format), typeCode_(typeCode), productCode_(productCode), category_(category), value_(value)
{
}

CEffectType::~CEffectType() = default;

void CEffectType::setStemFormats(EPlugIn_StemFormat input, EPlugIn_StemFormat output, int32_t extra)
{
    inputStem_ = input;
    outputStem_ = output;
    extraStem_ = extra;
}

bool CEffectType::hasOption(int32_t option) const
{
    return std::find(options_.begin(), options_.end(), option) != options_.end();
}

HostedProcess* CEffectType::createInstance(int32_t sampleRate)
{
    CEffectProcess* process = creator_ ? creator_() : nullptr;
    if (!process)
        return nullptr;
    // The rate goes in first, so the process has received it before connect runs.
    process->updateSampleRate(sampleRate);
    // The process keeps a pointer to this type, which must therefore outlive it.
    if (process->initialize(*this) != noError)
    {
        // The creator handed over ownership, so a failed process is freed here.
        delete process;
        return nullptr;
    }
    return process;
}

} // namespace zevo::platform
