#pragma once

#include "host/AudioFile.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Vantrel::Host
{

class HostInstance;

// A control the host moves from one value to another over a render, from its main thread while the
// plug-in renders on another.
struct Automation
{
    int32_t controlId = 0;
    int32_t from = 0;
    int32_t to = 0;
};

struct RenderSettings
{
    bool realTime = false;
    // Samples per block: the real-time quantum, or the offline block (at most 512).
    int32_t blockSize = 512;
    // Real time only: one block per block's worth of the clock, rather than as fast as it goes.
    bool paced = false;
    std::vector<Automation> automation;
    bool progress = true;
    // Called on the host's main thread about every 50 ms while the render runs (the host's idle).
    std::function<void()> idleTick;
};

struct RenderOutcome
{
    // As long as the input and aligned with it: the plug-in's latency is not in it.
    AudioData output;
    double seconds = 0.0;
    int32_t latency = 0;
};

// Renders the input through the instance on a thread of its own, the offline process block by block
// (the plug-in drops its latency) or the real-time process in fixed blocks (the host drops the latency
// the instance reports at the start, as a host's delay compensation does). The host's main thread
// meanwhile delivers the automation, runs the idle tick and draws the progress bar.
RenderOutcome render(HostInstance& instance, const AudioData& input, const RenderSettings& settings);

} // namespace Vantrel::Host
