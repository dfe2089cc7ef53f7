#include "plugin/host/RTASProcess.h"

#include "plugin/Plugin.h"
#include "plugin/audio/FlushDenormals.h"
#include "plugin/host/RenderBlocks.h"

#include <algorithm>

namespace zevo
{

platform::CEffectProcess* RTASProcess::create()
{
    return new RTASProcess;
}

void RTASProcess::render(float** inputs, float** outputs, int32_t frames)
{
    const FlushDenormals flush;
    const int32_t inputCount = getIOConfig().getInputChannelCount();
    const int32_t outputCount = getIOConfig().getOutputChannelCount();
    if (frames <= 0)
        return;
    // An output that is also its input keeps the input; any other starts cleared. Only as many
    // inputs as the configuration has are read.
    for (int32_t i = 0; i < outputCount; ++i)
        if (i >= inputCount || outputs[i] != inputs[i])
            std::fill(outputs[i], outputs[i] + frames, 0.0f);
    Plugin* plugin = getOwnedPlugin();
    if (!plugin)
        return;
    plugin->beginMeasure(Plugin::meterEngine);
    renderInParts(*plugin, getIOConfig(), inputs, outputs, frames);
    plugin->endMeasure(Plugin::meterEngine);
}

int32_t RTASProcess::updateControlValue(int32_t controlId, int32_t value)
{
    CEffectProcessRTAS::updateControlValue(controlId, value);
    hostControlChanged(controlId, value);
    return platform::noError;
}

int32_t RTASProcess::getMaxBlockSize()
{
    const int32_t quantum = getMaximumQuantum();
    return quantum > 0 ? quantum : fallbackBlockSize;
}

} // namespace zevo
