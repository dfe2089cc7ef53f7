#pragma once

#include "host/AudioFile.h"

#include <cstdint>
#include <string>

namespace Vantrel::Host
{

// What a user wants to see of a render.
struct Figures
{
    int32_t sampleRate = 0;
    int32_t latency = 0;
    double inputPeak = 0.0;  // full scale 1
    double outputPeak = 0.0;
    double largestReduction = 0.0; // dB, 0 or more
    double audioSeconds = 0.0;
    double renderSeconds = 0.0;
};

// The peaks of input and output, and the largest gain reduction: over windows of 10 ms (those of input
// below -60 dBFS left out), the gain of the output's peak over the input's, and the most, in dB, by
// which one window's gain lies below the largest of them. The output is aligned with the input.
Figures measure(const AudioData& input, const AudioData& output, int32_t latency, double renderSeconds);
// "-0.31 dBFS", or "-inf dBFS" for silence.
std::string decibelsFullScale(double peak);
// One line per figure.
std::string describe(const Figures& figures);

} // namespace Vantrel::Host
