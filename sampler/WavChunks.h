#pragma once

// The records of the RIFF/WAVE chunks that SampleWav keeps. Each holds its chunk's identifier and size
// and then the chunk's fields in file order; read() takes the fields from a chunk body, write() puts
// identifier, size and fields out. Fields are little-endian; texts are one word.

#include "foundation/Globals.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace zevo
{

// The body of one chunk as a bounded run of bytes of a stream. Fields past the end of the body (a
// chunk shorter than its fields, or one cut off by the end of the stream) read as 0, and complete()
// turns false, so no field is ever taken from the next chunk.
class WavChunkReader
{
public:
    WavChunkReader(std::istream& in, uint64_t size) : in_(in), left_(size) {}

    uint8_t readUInt8();
    uint16_t readUInt16();
    uint32_t readUInt32();
    float readFloat();
    // Skips leading white space, then takes the characters up to the next white space.
    std::string readWord();
    // Bytes of the body not read yet.
    uint64_t left() const { return left_; }
    // Every field asked for was in the body.
    bool complete() const { return complete_; }

private:
    uint32_t readLittleEndian(int bytes);

    std::istream& in_;
    uint64_t left_;
    bool complete_ = true;
};

// Entries past what the body can hold are not read: count := min(count, body bytes / entry size).
uint32_t boundedCount(uint32_t count, uint64_t bodyLeft, uint32_t entrySize);

struct WavAcid
{
    uint32_t id = riffChunkId("acid");
    uint32_t size = 24;
    uint32_t flags = 0;
    uint16_t rootNote = 0;
    uint16_t reserved1 = 0;
    uint32_t reserved2 = 0;
    uint32_t beats = 0;
    uint16_t meterDenominator = 0;
    uint16_t meterNumerator = 0;
    float tempo = 0.0f;

    void read(WavChunkReader& body);
    void write(std::ostream& out) const;
};

struct WavCuePoint
{
    uint32_t identifier = 0;
    uint32_t position = 0;
    uint32_t dataChunkId = 0;
    uint32_t chunkStart = 0;
    uint32_t blockStart = 0;
    uint32_t sampleOffset = 0;
};

struct WavCue
{
    static constexpr uint32_t pointSize = 24;

    uint32_t id = riffChunkId("cue ");
    uint32_t size = 4;
    std::vector<WavCuePoint> points;

    void read(WavChunkReader& body);
    void write(std::ostream& out) const;
};

struct WavFormat
{
    static constexpr uint16_t tagPcm = 1;
    static constexpr uint16_t tagFloat = 3;
    static constexpr uint16_t tagExtensible = 0xFFFE;
    static constexpr uint32_t fixedSize = 16;

    uint32_t id = riffChunkId("fmt ");
    uint32_t size = fixedSize;
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    // The extensible form's sub-format (its first two bytes, 0 when the form is not extensible or its
    // identifier is not one of the standard ones). Read only: the writer writes the 16-byte form.
    uint16_t subFormat = 0;

    void read(WavChunkReader& body);
    void write(std::ostream& out) const;
    // The tag that says how values are stored: the sub-format of the extensible form, else the tag.
    uint16_t storedFormat() const { return formatTag == tagExtensible ? subFormat : formatTag; }
};

// The chunk carries seven bytes and, being odd, a pad byte after them.
struct WavInstrument
{
    uint32_t id = riffChunkId("inst");
    uint32_t size = 7;
    uint8_t unshiftedNote = 0;
    uint8_t fineTune = 0;
    uint8_t gain = 0;
    uint8_t lowNote = 0;
    uint8_t highNote = 0;
    uint8_t lowVelocity = 0;
    uint8_t highVelocity = 0;

    void read(WavChunkReader& body);
    void write(std::ostream& out) const;
};

// "labl" and "note" have the same fields.
struct WavLabel
{
    explicit WavLabel(uint32_t chunkId = riffChunkId("labl")) : id(chunkId) {}

    uint32_t id;
    uint32_t size = 4;
    uint32_t cuePointId = 0;
    std::string text;

    void read(WavChunkReader& body);
    void write(std::ostream& out) const;
};

struct WavLabeledText
{
    uint32_t id = riffChunkId("ltxt");
    uint32_t size = 20;
    uint32_t cuePointId = 0;
    uint32_t sampleLength = 0;
    uint32_t purpose = 0;
    uint16_t country = 0;
    uint16_t language = 0;
    uint16_t dialect = 0;
    uint16_t codePage = 0;
    std::string text;

    void read(WavChunkReader& body);
    void write(std::ostream& out) const;
};

struct WavSegment
{
    uint32_t cuePointId = 0;
    uint32_t length = 0;
    uint32_t repeats = 0;
};

struct WavPlaylist
{
    static constexpr uint32_t segmentSize = 12;

    uint32_t id = riffChunkId("plst");
    uint32_t size = 4;
    std::vector<WavSegment> segments;

    void read(WavChunkReader& body);
    void write(std::ostream& out) const;
};

struct WavSampleLoop
{
    uint32_t cuePointId = 0;
    uint32_t type = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t fraction = 0;
    uint32_t playCount = 0;
};

struct WavSampler
{
    static constexpr uint32_t fixedSize = 36;
    static constexpr uint32_t loopSize = 24;

    uint32_t id = riffChunkId("smpl");
    uint32_t size = fixedSize;
    uint32_t manufacturer = 0;
    uint32_t product = 0;
    uint32_t samplePeriod = 0;
    uint32_t unityNote = 0;
    uint32_t pitchFraction = 0;
    uint32_t smpteFormat = 0;
    uint32_t smpteOffset = 0;
    // The loop count is loops.size().
    uint32_t samplerData = 0;
    std::vector<WavSampleLoop> loops;

    // The vendor's sampler data after the loops is passed over.
    void read(WavChunkReader& body);
    void write(std::ostream& out) const;
};

struct WavStructure
{
    uint32_t id = riffChunkId("strc");
    uint32_t size = 0;
};

// One record of every kind, as a file gives them.
struct WavRecords
{
    WavAcid acid;
    WavCue cue;
    WavFormat format;
    WavInstrument instrument;
    WavLabel label;
    WavLabeledText labeledText;
    WavLabel note = WavLabel(riffChunkId("note"));
    WavPlaylist playlist;
    WavSampler sampler;
    WavStructure structure;
};

} // namespace zevo
