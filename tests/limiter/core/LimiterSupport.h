/*
 * Builds stereo signals, sends them through a limiter core block by block, and turns samples and
 * kernel values into bit patterns. A test can thus render one signal with different block sizes
 * and compare both the output and the state left behind exactly.
 */
#pragma once

#include "limiter/core/Q47Core.h"

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace zevo::limitertest
{

// Two channels of samples, processed through a core in blocks of a chosen size.
struct Stereo
{
    // Both channels must stay the same length, since frames() looks at left alone.
    std::vector<float> left;
    std::vector<float> right;

    explicit Stereo(size_t frames = 0, float value = 0.0f) : left(frames, value), right(frames, value) {}
    size_t frames() const { return left.size(); }
};

// Uniform noise in [−amplitude, amplitude], the same for a given seed.
inline Stereo noise(size_t frames, float amplitude, uint32_t seed)
{
    // Left and right draw in turn from one generator, so the channels differ, and a longer signal
    // with the same seed begins with the same frames.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-amplitude, amplitude);
    Stereo s(frames);
    for (size_t i = 0; i < frames; ++i)
    {
        s.left[i] = sample(random);
        s.right[i] = sample(random);
    }
    return s;
}

// Processes frames [first, first + count) of in into out in blocks of blockSize frames.
inline int32_t render(Q47Core& core, const Stereo& in, Stereo& out, size_t first, size_t count,
                      size_t blockSize, bool replace = true)
{
    int32_t status = 0;
    // Stops at the first block that does not return 0 and passes that status on. blockSize must be
    // above 0, or done would not advance.
    for (size_t done = 0; done < count && status == 0; done += blockSize)
    {
        // The last block takes what is left: 1000 frames in blocks of 512 run as 512 and 488.
        const size_t n = std::min(blockSize, count - done);
        // Input and output use the same positions, so both signals need at least first + count
        // frames.
        const float* inputs[2] = {in.left.data() + first + done, in.right.data() + first + done};
        float* outputs[2] = {out.left.data() + first + done, out.right.data() + first + done};
        status = replace ? core.processReplacing(inputs, outputs, static_cast<int32_t>(n))
                         : core.process(inputs, outputs, static_cast<int32_t>(n));
    }
    return status;
}

// Drops the status: if the core refuses a block, the output keeps its zeros from there on.
inline Stereo render(Q47Core& core, const Stereo& in, size_t blockSize = 512)
{
    Stereo out(in.frames());
    render(core, in, out, 0, in.frames(), blockSize);
    return out;
}

// Comparing bits tells 0 from -0 and lets equal NaN patterns match, neither of which float
// comparison does.
inline std::vector<uint32_t> bits(const std::vector<float>& samples)
{
    std::vector<uint32_t> result;
    result.reserve(samples.size());
    for (const float s : samples)
    {
        result.push_back(std::bit_cast<uint32_t>(s));
    }
    return result;
}

// Everything of the kernel that later frames depend on, as bits.
inline std::vector<uint32_t> kernelState(const Q47Core& core)
{
    const Q47Kernel& kernel = core.getState()->getKernel();
    std::vector<float> values;
    std::vector<uint32_t> result;
    for (int32_t c = 0; c < 2; ++c)
    {
        values.push_back(kernel.getReduction(c));
        values.push_back(kernel.getTotalGain(c));
        values.push_back(kernel.getEnvelope(c));
        values.push_back(kernel.getBand(c));
        values.push_back(kernel.getLow(c));
        values.push_back(kernel.getWindow(c).getMaximum());
        // The position is an integer and goes into the result directly, ahead of the floats: two
        // positions, then six values for each channel, 14 words in all.
        result.push_back(static_cast<uint32_t>(kernel.getWindow(c).getPosition()));
    }
    const std::vector<uint32_t> floats = bits(values);
    result.insert(result.end(), floats.begin(), floats.end());
    return result;
}

} // namespace zevo::limitertest
