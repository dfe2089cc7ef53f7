#pragma once

#include <cstdint>
#include <string>

namespace zevo
{

// What describes one sample's data, copied in and out of a sample whole. Copying copies the data
// pointer, never the values: a sample made from a descriptor makes its own copy of them.
struct SampleDescriptor
{
    // The values of each channel stand together, channel after channel.
    static constexpr int32_t layoutPlanar = 1;
    // The values stand frame by frame: value (channel, frame) at frame × channels + channel.
    static constexpr int32_t layoutInterleaved = 0;

    int32_t layout = layoutPlanar;
    int32_t channels = 0;
    // Values per channel.
    int32_t frames = 0;
    // The width of the stored file format (8, 16, 24, 32); 0 until a file or document says.
    int32_t bitDepth = 0;
    int32_t sampleRate = 44100;
    float* data = nullptr;
    // MIDI key.
    int32_t rootKey = 60;
    // Cents.
    int32_t detune = 0;
    std::string name;
    std::string fileName;
};

} // namespace zevo
