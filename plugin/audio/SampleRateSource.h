#pragma once

#include <cstdint>

namespace zevo
{

// What the signal blocks ask of the plug-in above them on the bus: the host's sample rate. The plug-in
// object implements it; a block finds it through Radio::getPlugin().
class SampleRateSource
{
public:
    virtual ~SampleRateSource() = default;

    // The host's sample rate as a whole number; 44100 while there is no host.
    virtual int32_t getSampleRate() const = 0;
};

} // namespace zevo
