#pragma once

#include "platform/CEffectProcessAS.h"
#include "plugin/host/PTProcess.h"

#include <atomic>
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

    // The next block is the first of a pass. On the main thread: the plug-in is prepared for the pass
    // here (its block size set again, which resets its engines), not by the first block on the offline
    // thread, where it would race the main thread's changes.
    int32_t startPass(int32_t value) override;
    // The connectors' samples through the plug-in; the first samples of a pass, as many as the latency
    // the first block finds, are dropped across as many blocks as it takes. The host's bypass is kept
    // for the main thread, which sets it on the bypass parameter at its next idle: set here, on the
    // offline thread, it would reach the engine beside the main thread's changes. Answers the samples each output connector holds, never below 0; 0 when
    // a connector or its buffer is missing.
    int32_t render(bool hostBypass) override;
    // b while the pass has not rendered a block, b + the latency afterwards.
    int32_t getOutputRange(int32_t first, int32_t second, int32_t& count) override;
    int32_t updateControlValue(int32_t controlId, int32_t value) override;
    int32_t getMaxBlockSize() override { return blockLimit; }
    // The host's bypass of the last block onto the bypass parameter, then the process's idle.
    int32_t idle(int32_t value) override;

private:
    // -1 until a block has rendered, then whether its host bypass was on.
    std::atomic<int32_t> hostBypass_{-1};
    int32_t appliedBypass_ = -1;
    bool firstBlockPending_ = false;
    int32_t latencyToDrop_ = 0;
};

} // namespace zevo
