#pragma once

#include "platform/CEffectProcessAS.h"
#include "plugin/host/PTProcess.h"

#include <cstdint>

namespace zevo
{

// The offline instance: the host renders it pass by pass on its offline thread through the library's
// connectors, and the output of a pass starts at the plug-in's latency.
class ASProcess : public platform::CEffectProcessAS, public PTProcess
{
public:
    static constexpr int32_t blockLimit = 512;

    static platform::CEffectProcess* create();

    // The next block is the first of a pass.
    int32_t startPass(int32_t value) override;
    // The connectors' samples through the plug-in (the host's bypass set on its bypass parameter first);
    // the first samples of a pass, as many as the latency the first block finds, are dropped across as
    // many blocks as it takes. Answers the samples each output connector holds, never below 0; 0 when
    // a connector or its buffer is missing.
    int32_t render(bool hostBypass) override;
    // b while the pass has not rendered a block, b + the latency afterwards.
    int32_t getOutputRange(int32_t first, int32_t second, int32_t& count) override;
    int32_t updateControlValue(int32_t controlId, int32_t value) override;
    int32_t getMaxBlockSize() override { return blockLimit; }

private:
    bool firstBlockPending_ = false;
    int32_t latencyToDrop_ = 0;
};

} // namespace zevo
