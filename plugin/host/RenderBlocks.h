#pragma once

#include "plugin/audio/IOConfig.h"

#include <cstdint>

namespace zevo
{

class Plugin;

// The one way both formats run the plug-in over host buffers: in parts no longer than the block size in
// force, each part's channels pointed at the host's samples (inputs holding the part, outputs empty),
// without allocating.
void renderInParts(Plugin& plugin, IOConfig& config, float* const* inputs, float* const* outputs, int32_t frames);

} // namespace zevo
