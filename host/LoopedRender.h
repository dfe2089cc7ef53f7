#pragma once

#include "host/AudioFile.h"
#include "platform/PlugInHost.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace Vantrel::Host
{

// The real-time process rendering the input over and over, a block per block's worth of the clock, on
// an audio thread of its own, into buffers that go nowhere: the audio that plays while the editor is
// shown. From construction to destruction.
class LoopedRender
{
public:
    LoopedRender(zevo::platform::HostedRealTime& process, const AudioData& input, int32_t outputChannels,
                 int32_t blockSize);
    LoopedRender(const LoopedRender&) = delete;
    LoopedRender& operator=(const LoopedRender&) = delete;
    // Stops the audio thread after its block.
    ~LoopedRender();

    int64_t getBlocks() const { return blocks_.load(); }

private:
    void run(zevo::platform::HostedRealTime& process, const AudioData& input, int32_t outputChannels, int32_t blockSize);

    std::atomic<bool> stop_{false};
    std::atomic<int64_t> blocks_{0};
    std::thread thread_;
};

} // namespace Vantrel::Host
