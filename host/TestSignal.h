#pragma once

#include "host/AudioFile.h"

#include <cstdint>

namespace Vantrel::Host
{

// The demonstration signal: a drum-like loop at 120 beats a minute (a kick on beats 1 and 3, a snare on
// 2 and 4, closed hats on every eighth) over a sustained two-note tone, in stereo. Its loudest kicks
// reach about -0.1 dBFS, so even a transparent limiter setting has work to do. Made here from formulas
// and a fixed noise seed: the same call gives the same samples.
AudioData makeTestSignal(int32_t sampleRate, double seconds);

} // namespace Vantrel::Host
