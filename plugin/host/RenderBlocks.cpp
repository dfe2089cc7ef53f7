/*
 * Runs one host block through the plug-in as consecutive calls of its process, aiming the same
 * channel objects further into the host's buffers before each call.
 */
#include "plugin/host/RenderBlocks.h"

#include "plugin/HostInterface.h"
#include "plugin/Plugin.h"

#include <algorithm>

namespace zevo
{

void renderInParts(Plugin& plugin, IOConfig& config, float* const* inputs, float* const* outputs, int32_t frames)
{
    IOPinConfig& ins = config.getInputs();
    IOPinConfig& outs = config.getOutputs();
    const int32_t inputCount = ins.getChannelCount();
    const int32_t outputCount = outs.getChannelCount();
    const HostInterface* host = plugin.getHost();
    const int32_t inForce = host ? host->getBlockSize() : 0;
    // Without a host or a positive block size the whole block is one part, so the step is above
    // zero whenever the loop runs. With 64 in force, 150 frames go as 64, 64 and 22.
    const int32_t part = inForce > 0 ? inForce : frames;
    for (int32_t done = 0; done < frames; done += part)
    {
        const int32_t n = std::min(part, frames - done);
        for (int32_t i = 0; i < inputCount; ++i)
            if (IOPin::Channel* channel = ins.getChannel(i))
            {
                channel->pointAt(inputs[i] + done, n);
                channel->setLength(n);
            }
        for (int32_t i = 0; i < outputCount; ++i)
            if (IOPin::Channel* channel = outs.getChannel(i))
            {
                channel->pointAt(outputs[i] + done, n);
                channel->setLength(0);
            }
        plugin.process(ins, outs, n);
    }
}

} // namespace zevo
