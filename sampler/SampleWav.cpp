/*
 * Turns a RIFF/WAVE stream into a one-channel float sample in two phases. readChunks() walks the
 * chunks into a Reading, checks the format and decodes the values; only when it succeeds does
 * commit() move the result into the sample. Whatever can be refused has to be refused in the first
 * phase, because commit() starts by freeing the old data and reports no failure. The chunk records
 * gathered by the walk then give commit() the root key, loop and regions.
 */
#include "sampler/SampleWav.h"

#include "foundation/File.h"
#include "foundation/IOStream.h"
#include "foundation/Logger.h"
#include "sampler/RegularFile.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <limits>
#include <memory>
#include <new>

namespace zevo
{

namespace
{

// How one value is stored in the data chunk. Depths between these sizes use the next larger one,
// see encodingOf().
enum class Encoding
{
    Unsigned8,
    Signed16,
    Signed24,
    Signed32,
    Float32,
    Float64,
};

// Little-endian whatever the host's byte order: 44 AC 00 00 (hex) gives 44100. Chunk ids are read
// the same way and compared with riffChunkId().
uint32_t wordAt(const uint8_t* bytes)
{
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

// One value as the file stores it, in the framework's scale: integers of n bytes are taken into the
// top n bytes of a 32-bit word and scaled by 2^-31 (8-bit values are unsigned, offset by 128).
template <Encoding E>
float decode(const uint8_t* p)
{
    // Signed16 bytes 00 40 (hex) become the word 0x40000000, which is 2^30 and scales to 0.5. The
    // cast to int32_t supplies the sign, so 00 80 gives -1. For Unsigned8, 128 becomes 2^31,
    // scales to 1 and ends at 0 after the offset.
    constexpr float scale = 0x1p-31f;
    if constexpr (E == Encoding::Unsigned8)
        return static_cast<float>(uint32_t{p[0]} << 24) * scale - 1.0f;
    else if constexpr (E == Encoding::Signed16)
        return static_cast<float>(static_cast<int32_t>(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 24)) * scale;
    else if constexpr (E == Encoding::Signed24)
        return static_cast<float>(
                   static_cast<int32_t>(uint32_t{p[0]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 24)) *
               scale;
    else if constexpr (E == Encoding::Signed32)
        return static_cast<float>(static_cast<int32_t>(wordAt(p))) * scale;
    else if constexpr (E == Encoding::Float32)
        return std::bit_cast<float>(wordAt(p));
    else
        return static_cast<float>(
            std::bit_cast<double>(uint64_t{wordAt(p)} | uint64_t{wordAt(p + 4)} << 32));
}

// The mean of the channels, summed channel by channel as a mix-down of the converted values does, so
// the result is the same to the bit. One channel is taken as it is.
template <Encoding E>
void decodeToMono(const uint8_t* raw, int32_t frames, int32_t channels, float* out)
{
    // Has to agree with bytesPerValue(): readChunks() checks the block alignment with that
    // function, and the pointer steps here rely on it to stay inside the data.
    constexpr size_t width = E == Encoding::Unsigned8   ? 1
                             : E == Encoding::Signed16 ? 2
                             : E == Encoding::Signed24 ? 3
                             : E == Encoding::Float64  ? 8
                                                       : 4;
    if (channels == 1)
    {
        for (int32_t k = 0; k < frames; ++k)
            out[k] = decode<E>(raw + width * static_cast<size_t>(k));
        return;
    }
    // Dividing by a power of two is multiplying by its inverse, to the bit, and much faster.
    const float divisor = static_cast<float>(channels);
    // A power of two shares no bit with the number below it: 4 & 3 is 0, but 6 & 5 is 4, so six
    // channels take the division. Zero channels would pass this test too, but readChunks() refuses
    // them earlier.
    const bool powerOfTwo = (channels & (channels - 1)) == 0;
    const float inverse = 1.0f / divisor;
    const size_t frameBytes = width * static_cast<size_t>(channels);
    for (int32_t k = 0; k < frames; ++k)
    {
        // The offset is computed in size_t because frames times frame bytes can exceed 32 bits.
        const uint8_t* frame = raw + frameBytes * static_cast<size_t>(k);
        float sum = 0.0f;
        if (powerOfTwo)
            for (int32_t c = 0; c < channels; ++c)
                sum += decode<E>(frame + width * static_cast<size_t>(c)) * inverse;
        else
            for (int32_t c = 0; c < channels; ++c)
                sum += decode<E>(frame + width * static_cast<size_t>(c)) / divisor;
        // Each value is divided before it is added: a stereo frame of 0.5 and -0.25 gives 0.25 -
        // 0.125 = 0.125. Summing first and dividing once could round differently.
        out[k] = sum;
    }
}

// Picks the decoder once per file, so the inner loops carry no test of the encoding.
void decodeToMono(Encoding encoding, const uint8_t* raw, int32_t frames, int32_t channels, float* out)
{
    switch (encoding)
    {
    case Encoding::Unsigned8:
        return decodeToMono<Encoding::Unsigned8>(raw, frames, channels, out);
    case Encoding::Signed16:
        return decodeToMono<Encoding::Signed16>(raw, frames, channels, out);
    case Encoding::Signed24:
        return decodeToMono<Encoding::Signed24>(raw, frames, channels, out);
    case Encoding::Signed32:
        return decodeToMono<Encoding::Signed32>(raw, frames, channels, out);
    case Encoding::Float32:
        return decodeToMono<Encoding::Float32>(raw, frames, channels, out);
    case Encoding::Float64:
        return decodeToMono<Encoding::Float64>(raw, frames, channels, out);
    }
}

// Integer depths are rounded up to whole bytes: 12 bits are read as Signed16 and 20 bits as
// Signed24. An empty result makes readChunks() refuse the file.
std::optional<Encoding> encodingOf(const WavFormat& format)
{
    const uint16_t bits = format.bitsPerSample;
    switch (format.storedFormat())
    {
    case WavFormat::tagPcm:
        if (bits == 0 || bits > 32)
            return std::nullopt;
        return bits <= 8 ? Encoding::Unsigned8 : bits <= 16 ? Encoding::Signed16 : bits <= 24 ? Encoding::Signed24
                                                                                              : Encoding::Signed32;
    case WavFormat::tagFloat:
        if (bits == 32)
            return Encoding::Float32;
        if (bits == 64)
            return Encoding::Float64;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

uint32_t bytesPerValue(Encoding encoding)
{
    switch (encoding)
    {
    case Encoding::Unsigned8:
        return 1;
    case Encoding::Signed16:
        return 2;
    case Encoding::Signed24:
        return 3;
    case Encoding::Float64:
        return 8;
    // Signed32 and Float32.
    default:
        return 4;
    }
}

// Brings a 32-bit file position into the sample's range. With last at 999, 0xFFFFFFFF is first cut
// to the largest int32_t and then to 999. A negative last means that no data was read, and then
// only the first cut applies.
int32_t toFrame(uint32_t position, int32_t last)
{
    const int32_t frame = static_cast<int32_t>(std::min<uint32_t>(position, std::numeric_limits<int32_t>::max()));
    return last >= 0 ? std::min(frame, last) : frame;
}

} // namespace

// Everything a read produces before it is accepted. It lives on the stack of load(), so a refusal
// at any point drops the buffers and leaves the sample as it was.
struct SampleWav::Reading
{
    WavRecords records;
    bool haveFormat = false;
    bool haveData = false;
    // The size written in the chunk header; dataSize below is what the stream really delivered and
    // may be smaller.
    uint64_t declaredDataSize = 0;
    // Not cleared first: every byte used is read from the stream.
    std::unique_ptr<uint8_t[]> data;
    size_t dataSize = 0;
    Encoding encoding = Encoding::Signed16;
    int32_t frames = 0;
    // Owned here until commit() hands the buffer to the sample and sets this to null; the
    // destructor frees it in every other case.
    float* values = nullptr;

    ~Reading() { delete[] values; }
};

SampleWav::SampleWav(Radio* owner) : Sample(owner) {}

SampleWav::SampleWav(const Sample& sample) : Sample(sample) {}

// refusal_ is not copied and starts empty, since the copy has read nothing itself.
SampleWav::SampleWav(const SampleWav& other) : Sample(other), records_(other.records_) {}

SampleWav& SampleWav::operator=(const SampleWav& other)
{
    // Without this test, assigning a sample to itself would lose its refusal_.
    if (this != &other)
    {
        Sample::operator=(other);
        records_ = other.records_;
        refusal_.clear();
    }
    return *this;
}

SampleWav::~SampleWav() = default;

Sample* SampleWav::clone() const
{
    return new SampleWav(*this);
}

// The tempo is ignored and the call still reports success.
bool SampleWav::setTempo(double)
{
    return true;
}

// The stream form is virtual, so an override of it also serves files loaded through here.
Error SampleWav::load(const File& file, bool withData)
{
    std::ifstream in;
    if (!openRegularFile(in, file))
        return ErrorImportFailed(__PRETTY_FUNCTION__, file);
    return load(in, withData);
}

// Nothing but refusal_ changes before commit(), which is what keeps the old sample intact after a
// refusal.
Error SampleWav::load(std::istream& in, bool withData)
{
    Reading reading;
    if (!readChunks(in, withData, reading))
        return ErrorImportFailed(__PRETTY_FUNCTION__);
    commit(reading, withData);
    return NoError();
}

// The constant result lets readChunks() record a reason and leave in one return statement.
bool SampleWav::refuse(const std::string& why)
{
    refusal_ = why;
    if (Logger* logger = getLogger())
        logger->log(2, "WAV file refused: %s", why.c_str());
    return false;
}

// The walk only collects; the format is judged after it. A "fmt " chunk may therefore stand behind
// "data", and when a chunk occurs twice the later "fmt " or "data" replaces the earlier.
bool SampleWav::readChunks(std::istream& in, bool withData, Reading& reading)
{
    if (!in.good())
        return refuse("the stream cannot be read");
    // The WAV may start anywhere in the stream, so all positions are absolute and compared with
    // end, never with a length.
    const std::streamoff begin = in.tellg();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.seekg(begin);
    if (begin < 0 || end < begin || !in.good())
        return refuse("the stream has no position");

    uint8_t header[12];
    if (readBytes(in, header, sizeof header) < sizeof header)
        return refuse("shorter than a RIFF header");
    // The RIFF size between the two ids is not consulted; the end of the stream bounds the walk.
    if (wordAt(header) != riffChunkId("RIFF") || wordAt(header + 8) != riffChunkId("WAVE"))
        return refuse("not a RIFF/WAVE file");

    // Positions in 64 bits: a chunk size near 4 GiB must not wrap the walk back onto itself.
    WavRecords& records = reading.records;
    for (;;)
    {
        // Fewer than eight bytes left cannot hold a chunk header. They end the walk without a
        // refusal.
        uint8_t chunk[8];
        if (readBytes(in, chunk, sizeof chunk) < sizeof chunk)
            break;
        const std::streamoff p = in.tellg();
        if (p < 0)
            return refuse("the stream has no position");
        const uint32_t id = wordAt(chunk);
        const uint32_t size = wordAt(chunk + 4);
        // A chunk declaring 1000 bytes with 600 left gets a body of 600. The reader is bound to
        // the body, while record.size keeps the declared 1000.
        const uint64_t body = std::min<uint64_t>(size, static_cast<uint64_t>(end - p));
        WavChunkReader reader(in, body);
        const auto take = [&](auto& record)
        {
            record.id = id;
            record.size = size;
            record.read(reader);
        };

        if (id == riffChunkId("fmt "))
        {
            // Tested before the record is read, because a shorter chunk would leave format fields
            // without a value from the file.
            if (size < WavFormat::fixedSize)
                return refuse("a \"fmt \" chunk of " + std::to_string(size) + " bytes");
            take(records.format);
            reading.haveFormat = true;
        }
        else if (id == riffChunkId("data"))
        {
            if (withData)
            {
                // No file format stores a value in less than a byte that becomes four.
                if (body / 2 > maxDataBytes)
                    return refuse("a \"data\" chunk of " + std::to_string(body) + " bytes");
                reading.data.reset(new (std::nothrow) uint8_t[body + 1]);
                if (!reading.data)
                    return refuse("no memory for a \"data\" chunk of " + std::to_string(body) + " bytes");
                // The cast loses nothing: body is never larger than size, a 32-bit field.
                reading.dataSize = readBytes(in, reading.data.get(), static_cast<uint32_t>(body));
                reading.haveData = true;
                reading.declaredDataSize = size;
            }
        }
        else if (id == riffChunkId("cue "))
            take(records.cue);
        else if (id == riffChunkId("plst"))
            take(records.playlist);
        else if (id == riffChunkId("labl"))
            take(records.label);
        else if (id == riffChunkId("note"))
            take(records.note);
        else if (id == riffChunkId("ltxt"))
            take(records.labeledText);
        else if (id == riffChunkId("smpl"))
            take(records.sampler);
        else if (id == riffChunkId("acid"))
            take(records.acid);
        else if (id == riffChunkId("inst"))
            take(records.instrument);
        else if (id == riffChunkId("strc"))
        {
            // Only the header of this chunk is recorded; its body is skipped.
            records.structure.id = id;
            records.structure.size = size;
        }

        // Chunks start at even distances, so an odd size is followed by a pad byte: a body at 20
        // with size 7 leads to 28. The declared size is used, not the cut one, so a chunk that
        // overruns the stream ends the walk at the next test.
        const uint64_t next = static_cast<uint64_t>(p) + size + (size & 1);
        if (next >= static_cast<uint64_t>(end))
            break;
        // A short read may have left the stream in a failed state, in which seekg() would do
        // nothing.
        in.clear();
        in.seekg(static_cast<std::streamoff>(next));
        if (!in)
            break;
    }

    if (!reading.haveFormat)
        return refuse("no \"fmt \" chunk");
    const WavFormat& format = records.format;
    const std::optional<Encoding> encoding = encodingOf(format);
    if (!encoding)
        return refuse("format " + std::to_string(format.storedFormat()) + " of " +
                      std::to_string(format.bitsPerSample) + " bits is not integer PCM or float");
    if (format.channels == 0)
        return refuse("no channels");
    // Two channels at 12 bits need 2 * 2 = 4 bytes. The decoder steps by channels and value width
    // rather than by blockAlign, so the two must be equal.
    if (format.blockAlign != uint32_t{format.channels} * bytesPerValue(*encoding))
        return refuse("a block alignment of " + std::to_string(format.blockAlign) + " for " +
                      std::to_string(format.channels) + " channels of " + std::to_string(format.bitsPerSample) +
                      " bits");
    // The upper limit also lets commit() cast the rate to int32_t.
    if (format.sampleRate == 0 || format.sampleRate > maxSampleRate)
        return refuse("a sample rate of " + std::to_string(format.sampleRate));
    reading.encoding = *encoding;
    // Without data the format has still passed every check above, so a header-only load refuses
    // the same formats as a full one.
    if (!withData)
        return true;

    if (!reading.haveData)
        return refuse("no \"data\" chunk");
    // Rounds down, dropping an incomplete last frame: 1003 bytes at 4 per frame give 250 frames
    // and 3 unused bytes.
    const uint64_t frames = reading.dataSize / format.blockAlign;
    if (frames == 0)
        return refuse("no frame in the \"data\" chunk");
    // Counts all channels although only one is kept. With at least one channel of 4-byte floats,
    // the limit keeps frames below 2^28, so the cast to int32_t below is exact.
    if ((frames + 1) * format.channels * sizeof(float) > maxDataBytes)
        return refuse(std::to_string(frames) + " frames of " + std::to_string(format.channels) + " channels");
    // Not a refusal: a data chunk cut short or ending in a partial frame still yields its whole
    // frames.
    if (frames * format.blockAlign != reading.declaredDataSize)
        if (Logger* logger = getLogger())
            logger->log(2, "WAV \"data\" chunk of %llu bytes holds %llu frames of %u bytes; reading those",
                        static_cast<unsigned long long>(reading.declaredDataSize),
                        static_cast<unsigned long long>(frames), static_cast<unsigned>(format.blockAlign));
    reading.frames = static_cast<int32_t>(frames);
    // Every value is written below, and the guard when the sample takes the buffer.
    reading.values = new (std::nothrow) float[frames + 1];
    if (reading.values == nullptr)
        return refuse("no memory for " + std::to_string(frames) + " frames");
    decodeToMono(reading.encoding, reading.data.get(), reading.frames, format.channels, reading.values);
    return true;
}

// Runs only on a Reading that readChunks() accepted. The old data goes first, so that after a read
// without data the frame count is 0.
void SampleWav::commit(Reading& reading, bool withData)
{
    freeData();
    records_ = reading.records;
    refusal_.clear();
    const WavFormat& format = records_.format;
    SampleDescriptor& fields = descriptor();
    fields.layout = SampleDescriptor::layoutInterleaved;
    // The depth of the file, although the values are held as floats; the writer chooses its
    // encoding by the sample's depth.
    fields.bitDepth = format.bitsPerSample;
    fields.sampleRate = static_cast<int32_t>(format.sampleRate);
    // The exchange leaves null behind, so the buffer is not freed a second time when the Reading
    // is destroyed. The data is mono by now; without data the file's own channel count is
    // reported.
    if (withData)
        adoptData(std::exchange(reading.values, nullptr), 1, reading.frames);
    else
        fields.channels = format.channels;

    const int32_t frames = getFrameCount();
    // This is -1 when no data was read, which toFrame() and the region code below test for.
    const int32_t last = frames - 1;
    setPlayRange(0, last);

    const WavSampler& sampler = records_.sampler;
    // Note 0 counts as not set, so such a file falls through to the "acid" root note.
    if (sampler.unityNote > 0 && sampler.unityNote <= 127)
    {
        setRootKey(static_cast<int32_t>(sampler.unityNote));
        // The fraction is a part of 2^32 of a semitone: 0x80000000 * 100 >> 32 gives 50 cents. The
        // product needs 64 bits.
        setDetune(static_cast<int32_t>((uint64_t{sampler.pitchFraction} * 100) >> 32));
    }
    else if (records_.acid.rootNote > 0 && records_.acid.rootNote <= 127)
    {
        setRootKey(records_.acid.rootNote);
    }

    // For 1000 frames the default is 500 to 999, switched off. Of several loops in the file only
    // the first is used.
    if (sampler.loops.empty())
        setLoopFields(loopOff, frames / 2, last);
    else
        setLoopFields(loopInRelease, toFrame(sampler.loops.front().start, last),
                      toFrame(sampler.loops.front().end, last));

    // Cue points in the order of their positions, each region reaching to the frame before the next.
    std::vector<WavCuePoint> points = records_.cue.points;
    std::vector<SampleRegion> regions = getRegions();
    if (!points.empty())
    {
        std::stable_sort(points.begin(), points.end(), [](const WavCuePoint& a, const WavCuePoint& b)
                         { return a.sampleOffset < b.sampleOffset; });
        regions.resize(points.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            regions[i].start = toFrame(points[i].sampleOffset, last);
            regions[i].end = i + 1 < points.size() ? toFrame(points[i + 1].sampleOffset, last) - 1 : last;
        }
    }
    else if (last >= 0)
    {
        // A file without cue points leaves the regions the sample had (a reloaded file keeps its
        // markers), but an earlier, longer file's regions must not reach past this one's data.
        for (SampleRegion& region : regions)
        {
            region.start = std::clamp(region.start, 0, last);
            region.end = std::clamp(region.end, 0, last);
        }
    }
    setRegions(std::move(regions));
}

} // namespace zevo
