#pragma once

#include "plugin/audio/SampleRegion.h"

#include <cstdint>

namespace zevo
{

// What an engine needs of a sample to play it: a share count, the float data read as one channel, and
// the frame range it plays by default. The sampler's sample implements it.
class SampleSource
{
public:
    virtual ~SampleSource() = default;

    virtual int32_t addRef() = 0;
    virtual int32_t release() = 0;
    virtual float* getData() = 0;
    // The frames the data holds; a region never reaches past them.
    virtual int32_t getFrameCount() const = 0;
    virtual int32_t getStart() const = 0;
    virtual int32_t getEnd() const = 0;
};

} // namespace zevo
