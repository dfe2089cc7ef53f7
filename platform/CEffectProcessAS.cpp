/*
 * Keeps one connector per channel for offline rendering, sized from the stems before the plug-in
 * connects.
 */
#include "platform/CEffectProcessAS.h"

namespace zevo::platform
{

HostedOffline::Connector* CEffectProcessAS::getInputConnector(int32_t index)
{
    return index >= 0 && index < int32_t(inputs_.size()) ? &inputs_[size_t(index)] : nullptr;
}

HostedOffline::Connector* CEffectProcessAS::getOutputConnector(int32_t index)
{
    return index >= 0 && index < int32_t(outputs_.size()) ? &outputs_[size_t(index)] : nullptr;
}

void CEffectProcessAS::prepareFormat()
{
    // Refilling the lists invalidates connector pointers handed out earlier; a stereo stem gives
    // two connectors.
    inputs_.assign(size_t(channelCount(getInputStemFormat())), Connector());
    outputs_.assign(size_t(channelCount(getOutputStemFormat())), Connector());
}

} // namespace zevo::platform
