#pragma once

#include "platform/CEffectProcessRTAS.h"
#include "plugin/host/PTProcess.h"

#include <cstdint>

namespace zevo
{

// The real-time instance: the host renders it block by block on its audio thread.
class RTASProcess : public platform::CEffectProcessRTAS, public PTProcess
{
public:
    // The host's quantum, when it gives one.
    static constexpr int32_t fallbackBlockSize = 32;

    // The creator the real-time effect types hand the library: a new process (16-byte aligned), or null.
    static platform::CEffectProcess* create();

    // Points the plug-in's channels at the host's buffers (an output that is not its input cleared
    // first) and runs the plug-in's process, measured. A block longer than the block size in force is
    // rendered in parts of that size; a mono input feeding two outputs is read once. Flush-to-zero and
    // denormals-are-zero are on for the call. No lock, no allocation, no message.
    void render(float** inputs, float** outputs, int32_t frames) override;
    // The library's handling, then the change counted and the parameter set.
    int32_t updateControlValue(int32_t controlId, int32_t value) override;
    // The host's quantum; 32 when it gives no positive answer.
    int32_t getMaxBlockSize() override;
};

} // namespace zevo
