#pragma once

#include "platform/CProcess.h"

#include <cstdint>

namespace zevo::platform
{

// The real-time format: the host renders the instance block by block on its audio thread.
class CEffectProcessRTAS : public virtual CEffectProcess, public HostedRealTime
{
public:
    HostedRealTime* asRealTime() override { return this; }
    // The library's quantum query: the largest block the host renders in real time; 0 or less when the
    // host gives no answer.
    int32_t getMaximumQuantum();
};

} // namespace zevo::platform
