// Writing a SampleWav as a RIFF/WAVE file.

#include "sampler/SampleWav.h"

#include "foundation/File.h"
#include "foundation/FileReplacement.h"
#include "foundation/IOStream.h"
#include "foundation/Logger.h"
#include "sampler/MemoryStreams.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace zevo
{

namespace
{

// The file's bytes per value: 8, 16 and 24 bits are written as integers, everything else as float.
uint32_t bytesPerValue(int32_t bitDepth)
{
    return bitDepth == 8 ? 1 : bitDepth == 16 ? 2 : bitDepth == 24 ? 3 : 4;
}

// A value as the 32-bit word whose top bytes the file takes. Integers saturate at full scale (so a
// normalised peak stays a peak) and take NaN as 0; floats are stored as they are.
template <uint32_t N>
uint32_t toWord(float value)
{
    // N is the number of bytes written per value, and only 4 means float.
    if constexpr (N == 4)
        return std::bit_cast<uint32_t>(value);
    else
    {
        // Needs double: as a float this would round to 1, and 1 * 2^31 does not fit an int32_t.
        // With it, 1.0 becomes 0x7FFFFFFF.
        constexpr double top = 1.0 - 0x1p-31;
        const double v = std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), -1.0, top);
        // Moves the range to 0 to 2, since 8-bit values are unsigned: silence becomes 0x80000000,
        // whose top byte is 128.
        if constexpr (N == 1)
            return static_cast<uint32_t>((v + 1.0) * 0x1p31);
        else
            return static_cast<uint32_t>(static_cast<int32_t>(v * 0x1p31));
    }
}

template <uint32_t N>
void encode(const float* data, int32_t layout, int32_t channels, int32_t frames, uint8_t* out)
{
    // The distance between channels, as step is the distance between frames. For channel 1 of 2,
    // frame 3 of 100, planar data is read at 1 * 100 + 3 = 103 and interleaved data at 1 + 3 * 2 =
    // 7. The output is interleaved in both cases.
    const size_t stride = layout == SampleDescriptor::layoutPlanar ? static_cast<size_t>(frames) : 1;
    const size_t step = layout == SampleDescriptor::layoutPlanar ? 1 : static_cast<size_t>(channels);
    for (int32_t k = 0; k < frames; ++k)
        for (int32_t c = 0; c < channels; ++c)
        {
            const uint32_t word = toWord<N>(data[static_cast<size_t>(c) * stride + static_cast<size_t>(k) * step]);
            // Writes the top N bytes, lowest first: for N = 2 the shifts are 16 and 24, so 0.5 is
            // stored as 00 40 (hex).
            for (uint32_t b = 0; b < N; ++b)
                *out++ = static_cast<uint8_t>(word >> (8 * (4 - N + b)));
        }
}

void encode(uint32_t bytes, const float* data, int32_t layout, int32_t channels, int32_t frames, uint8_t* out)
{
    switch (bytes)
    {
    case 1:
        return encode<1>(data, layout, channels, frames, out);
    case 2:
        return encode<2>(data, layout, channels, frames, out);
    case 3:
        return encode<3>(data, layout, channels, frames, out);
    default:
        return encode<4>(data, layout, channels, frames, out);
    }
}

} // namespace

// Rewrites the format, sampler, cue and instrument sizes in records_ from the sample's present
// state before writing them. The narrowing casts need a channel count and a total size that fit
// their fields, which save() checks before it calls this.
std::vector<uint8_t> SampleWav::toBytes()
{
    const int32_t channels = getChannels();
    const int32_t frames = getFrameCount();
    const uint32_t n = bytesPerValue(getBitDepth());

    WavFormat& format = records_.format;
    format = WavFormat();
    format.sampleRate = static_cast<uint32_t>(getSampleRate());
    format.bitsPerSample = static_cast<uint16_t>(n * 8);
    format.blockAlign = static_cast<uint16_t>(static_cast<uint32_t>(channels) * n);
    format.channels = static_cast<uint16_t>(channels);
    format.formatTag = n == 4 ? WavFormat::tagFloat : WavFormat::tagPcm;
    format.bytesPerSecond = format.sampleRate * format.blockAlign;
    const uint64_t dataSize = uint64_t{format.blockAlign} * static_cast<uint64_t>(frames);

    // Whole hundreds of cents move the unity note, so the fraction always fits its field. The fraction
    // is rounded up: the reader truncates, and truncating both ways would lose a cent on every save.
    WavSampler& sampler = records_.sampler;
    const int32_t detune = getDetune();
    // Rounds toward minus infinity so that cents stays within 0 to 99. A detune of -30 gives -1
    // semitone and 70 cents, so root key 60 is written as note 59 plus 70 cents.
    const int32_t semitones = detune >= 0 ? detune / 100 : -((-int64_t{detune} + 99) / 100);
    const int64_t cents = int64_t{detune} - int64_t{semitones} * 100;
    sampler.unityNote = static_cast<uint32_t>(getRootKey() + semitones);
    // One cent becomes 42949673, which the reader turns back into 1; rounded down to 42949672 it
    // would read as 0.
    sampler.pitchFraction = static_cast<uint32_t>(((cents << 32) + 99) / 100);
    // The vendor bytes are not written, so none may be announced.
    sampler.samplerData = 0;
    records_.acid.rootNote = static_cast<uint16_t>(getRootKey());
    sampler.loops.clear();
    // An empty loop list stands for a loop that is off, and commit() reads it back that way.
    if (getLoopMode() != loopOff)
    {
        WavSampleLoop loop;
        loop.start = static_cast<uint32_t>(getLoopStart());
        loop.end = static_cast<uint32_t>(getLoopEnd());
        sampler.loops.push_back(loop);
    }
    sampler.size = WavSampler::fixedSize + WavSampler::loopSize * static_cast<uint32_t>(sampler.loops.size());

    WavCue& cue = records_.cue;
    cue.points.clear();
    const std::vector<SampleRegion>& regions = getRegions();
    for (const SampleRegion& region : regions)
    {
        WavCuePoint point;
        point.sampleOffset = static_cast<uint32_t>(region.start);
        cue.points.push_back(point);
    }
    // Each cue point marks a region's start, so the end of the last region needs one more point:
    // three regions give four points.
    if (!regions.empty())
    {
        WavCuePoint last;
        last.sampleOffset = static_cast<uint32_t>(regions.back().end);
        cue.points.push_back(last);
    }
    // The 4 is the point count that precedes the points.
    cue.size = 4 + WavCue::pointSize * static_cast<uint32_t>(cue.points.size());
    records_.instrument.size = 7;

    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(dataSize) + 256 + cue.size);
    // Appends to the same vector that is resized and extended directly below, so the order of the
    // statements is the order in the file.
    VectorOutputStream out(bytes);
    writeUInt32(out, riffChunkId("RIFF"));
    // Holds the place of the RIFF size, which is filled in at the end.
    writeUInt32(out, 0);
    writeUInt32(out, riffChunkId("WAVE"));
    format.write(out);
    writeUInt32(out, riffChunkId("data"));
    writeUInt32(out, static_cast<uint32_t>(dataSize));
    const size_t dataAt = bytes.size();
    bytes.resize(dataAt + static_cast<size_t>(dataSize));
    // The address is taken after the resize, which may have moved the buffer.
    if (frames > 0)
        encode(n, getData(), getLayout(), channels, frames, bytes.data() + dataAt);
    // The pad byte is not part of the declared size: three mono frames of 24 bits announce 9 bytes
    // and take 10.
    if (dataSize & 1)
        bytes.push_back(0);
    sampler.write(out);
    cue.write(out);
    records_.instrument.write(out);
    // Pads the 7-byte instrument chunk to an even length.
    bytes.push_back(0);

    // Leaves out the RIFF id and the size field itself.
    const uint32_t riffSize = static_cast<uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
    return bytes;
}

Error SampleWav::save(const File& file)
{
    // RIFF sizes are 32 bits, and a file without channels would never read back.
    const uint64_t dataSize = uint64_t{bytesPerValue(getBitDepth())} * static_cast<uint64_t>(getChannels()) *
                              static_cast<uint64_t>(getFrameCount());
    // The second test bounds the block alignment, a 16-bit field: 24-bit data allows 21845
    // channels, float data 16383. The last one adds 1 MiB for headers and 24 bytes per region for
    // its cue point.
    if (getChannels() < 1 || getChannels() > std::numeric_limits<uint16_t>::max() ||
        bytesPerValue(getBitDepth()) * static_cast<uint32_t>(getChannels()) > std::numeric_limits<uint16_t>::max() ||
        dataSize + (uint64_t{1} << 20) + 24 * uint64_t{static_cast<uint32_t>(getRegionCount())} >
            std::numeric_limits<uint32_t>::max())
        return ErrorExportFailed("");
    const std::vector<uint8_t> bytes = toBytes();
    // A result other than 0 is an error number that strerror() can name.
    if (const int error = replaceFile(file.path(), bytes.data(), bytes.size()); error != 0)
    {
        if (Logger* logger = getLogger())
            logger->log(3, "cannot write %s: %s", file.path().c_str(), std::strerror(error));
        return ErrorExportFailed("");
    }
    return NoError();
}

} // namespace zevo
