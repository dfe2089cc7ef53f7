#pragma once

// Sample files for the tests of the controls that take dropped files.

#include "foundation/Error.h"
#include "foundation/File.h"
#include "sampler/Sample.h"
#include "sampler/SampleDescriptor.h"
#include "sampler/SampleWav.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zevo::test
{

// Saves a mono WAV file of frames values of value at path, in the writer's default format.
inline Error saveSteadyWav(const std::string& path, int32_t frames, float value)
{
    std::vector<float> values(size_t(frames), value);
    SampleDescriptor descriptor;
    descriptor.channels = 1;
    descriptor.frames = frames;
    descriptor.data = values.data();
    SampleWav wav(Sample(nullptr, descriptor));
    return wav.save(File(path));
}

} // namespace zevo::test
