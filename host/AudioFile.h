#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vantrel::Host
{

// The file kinds the host reads and writes, through libsndfile.
enum class Container
{
    wav,
    aiff,
    flac,
};

enum class SampleFormat
{
    int16,
    int24,
    int32,
    float32,
};

// A whole audio file in memory: one vector of samples per channel, full scale at 1.
struct AudioData
{
    int32_t sampleRate = 0;
    std::vector<std::vector<float>> channels;
    Container container = Container::wav;
    SampleFormat format = SampleFormat::int24;

    int32_t channelCount() const { return int32_t(channels.size()); }
    int64_t frameCount() const { return channels.empty() ? 0 : int64_t(channels[0].size()); }
    double seconds() const { return sampleRate > 0 ? double(frameCount()) / sampleRate : 0.0; }
};

// The whole file. Throws HostError, naming the file, when it is missing or unreadable, when it is not a
// WAV, AIFF or FLAC file of 16, 24 or 32-bit integer or 32-bit float samples, or when it has no
// channels.
AudioData readAudioFile(const std::string& path);
// Writes the samples in the container and format; integer formats are clipped at full scale. The file
// is written beside the target and renamed over it, so a failure leaves no half-written file. Throws
// HostError for a format the container cannot hold or a file that cannot be written.
void writeAudioFile(const std::string& path, const AudioData& data, Container container, SampleFormat format);

// HostError when the container cannot hold the samples, or the file's folder cannot be written.
void checkOutputFile(const std::string& path, Container container, SampleFormat format, int32_t sampleRate,
                     int32_t channels);

// By the file's extension (.wav, .aif, .aiff, .flac; any case); HostError for any other.
Container containerForPath(const std::string& path);
// "16", "24", "32" or "float"; HostError for any other.
SampleFormat parseSampleFormat(const std::string& text);
std::string containerName(Container container);
std::string formatName(SampleFormat format);

} // namespace Vantrel::Host
