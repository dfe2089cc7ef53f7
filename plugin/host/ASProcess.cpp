/*
 * Renders an offline pass through the plug-in. startPass marks the next block as the first, render
 * takes the latency from that block and cuts it off the front of the output, and getOutputRange
 * adds the latency to the count once a block has rendered. The host's bypass crosses from render
 * to idle through one atomic, which idle writes to the settings when it changes.
 */
#include "plugin/host/ASProcess.h"

#include "documents/ParameterAddress.h"
#include "documents/Settings.h"
#include "foundation/Message.h"
#include "plugin/Plugin.h"
#include "plugin/PluginInfo.h"
#include "plugin/audio/FlushDenormals.h"
#include "plugin/host/RenderBlocks.h"

#include <algorithm>
#include <array>

namespace zevo
{

namespace
{

// A side has at most two channels (mono or stereo stems).
constexpr int32_t maxChannels = 2;

} // namespace

platform::CEffectProcess* ASProcess::create()
{
    return new ASProcess;
}

int32_t ASProcess::startPass(int32_t value)
{
    if (Plugin* plugin = getOwnedPlugin())
        plugin->setBlockSize(blockLimit);
    firstBlockPending_ = true;
    return CEffectProcessAS::startPass(value);
}

int32_t ASProcess::getOutputRange(int32_t first, int32_t second, int32_t& count)
{
    const Plugin* plugin = getOwnedPlugin();
    count = firstBlockPending_ ? second : second + std::max(plugin ? plugin->getLatency() : 0, 0);
    return CEffectProcessAS::getOutputRange(first, second, count);
}

int32_t ASProcess::updateControlValue(int32_t controlId, int32_t value)
{
    CEffectProcessAS::updateControlValue(controlId, value);
    hostControlChanged(controlId, value);
    return platform::noError;
}

int32_t ASProcess::idle(int32_t value)
{
    // appliedBypass_ starts at -1, so the first block's bypass is written even when it is off.
    // Without settings to write to, it stays unchanged and the next idle tries again.
    const int32_t bypass = hostBypass_.load();
    const PluginInfo* info = getPluginInfo();
    Plugin* plugin = getOwnedPlugin();
    if (bypass >= 0 && bypass != appliedBypass_ && plugin && info)
        if (auto* settings = dynamic_cast<Settings*>(plugin->getSettings()))
        {
            appliedBypass_ = bypass;
            settings->setBool(ParameterAddress{info->getBypassName(), 0}, bypass != 0, ParameterMessage::originFramework);
        }
    return PTProcess::idle(value);
}

int32_t ASProcess::render(bool hostBypass)
{
    const FlushDenormals flush;
    const int32_t inputCount = getIOConfig().getInputChannelCount();
    const int32_t outputCount = getIOConfig().getOutputChannelCount();
    std::array<Connector*, maxChannels> ins{};
    std::array<Connector*, maxChannels> outs{};
    std::array<float*, maxChannels> inputs{};
    std::array<float*, maxChannels> outputs{};
    // Checked before the loops below, which index arrays of maxChannels entries.
    if (inputCount < 1 || inputCount > maxChannels || outputCount < 1 || outputCount > maxChannels)
        return 0;
    for (int32_t i = 0; i < inputCount; ++i)
    {
        ins[size_t(i)] = getInputConnector(i);
        if (!ins[size_t(i)] || !ins[size_t(i)]->buffer)
            return 0;
        inputs[size_t(i)] = ins[size_t(i)]->buffer;
    }
    for (int32_t i = 0; i < outputCount; ++i)
    {
        outs[size_t(i)] = getOutputConnector(i);
        if (!outs[size_t(i)] || !outs[size_t(i)]->buffer)
            return 0;
        outputs[size_t(i)] = outs[size_t(i)]->buffer;
    }
    Plugin* plugin = getOwnedPlugin();
    // The first input's count stands for all connectors. An empty block returns before
    // firstBlockPending_ is cleared, so it does not use up the first block of the pass.
    const int32_t frames = ins[0]->count;
    if (!plugin || frames <= 0)
        return 0;
    // Blocks longer than the block size in force go through in parts.
    if (firstBlockPending_)
        latencyToDrop_ = std::max(plugin->getLatency(), 0);

    // An output that is its input keeps the samples; any other starts cleared.
    for (int32_t i = 0; i < outputCount; ++i)
        if (i >= inputCount || outputs[size_t(i)] != inputs[size_t(i)])
            std::fill(outputs[size_t(i)], outputs[size_t(i)] + frames, 0.0f);
    hostBypass_.store(hostBypass ? 1 : 0);
    plugin->beginMeasure(Plugin::meterEngine);
    renderInParts(*plugin, getIOConfig(), inputs.data(), outputs.data(), frames);
    plugin->endMeasure(Plugin::meterEngine);

    // The input samples are used up, also when the whole output is dropped.
    for (int32_t i = 0; i < inputCount; ++i)
        ins[size_t(i)]->count = 0;
    // The pass's first samples are the plug-in's delay.
    const int32_t dropped = std::min(latencyToDrop_, frames);
    // With a latency of 700 and blocks of 512 frames, the first block drops 512 and answers 0, the
    // second drops 188 and answers 324, and later blocks answer 512.
    latencyToDrop_ -= dropped;
    IOPinConfig& sides = getIOConfig().getOutputs();
    for (int32_t i = 0; i < outputCount; ++i)
    {
        if (IOPin::Channel* channel = sides.getChannel(i))
        {
            // The channel has to cover the full block before the shift by the dropped samples.
            channel->pointAt(outputs[size_t(i)], frames);
            channel->setLength(frames);
            channel->shift(-dropped);
        }
        outs[size_t(i)]->count = frames - dropped;
    }
    firstBlockPending_ = false;
    return frames - dropped;
}

} // namespace zevo
