#include "sampler/WavChunks.h"

#include "foundation/IOStream.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>

namespace zevo
{

namespace
{

// The identifier of the extensible format's standard sub-formats after their first two bytes.
constexpr uint8_t standardGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                          0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

void writeUInt8(std::ostream& out, uint8_t value)
{
    out.put(static_cast<char>(value));
}

void writeFloat(std::ostream& out, float value)
{
    writeUInt32(out, std::bit_cast<uint32_t>(value));
}

void writeHeader(std::ostream& out, uint32_t id, uint32_t size)
{
    writeUInt32(out, id);
    writeUInt32(out, size);
}

void writeText(std::ostream& out, const std::string& text)
{
    writeChars(out, text);
}

} // namespace

uint32_t WavChunkReader::readLittleEndian(int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
    {
        const int byte = left_ > 0 ? in_.get() : std::char_traits<char>::eof();
        if (byte == std::char_traits<char>::eof())
        {
            // Cut off: the rest of the field, and of the body, is zeros.
            complete_ = false;
            left_ = 0;
            in_.clear();
            continue;
        }
        --left_;
        value |= static_cast<uint32_t>(byte & 0xFF) << (8 * i);
    }
    return value;
}

uint8_t WavChunkReader::readUInt8()
{
    return static_cast<uint8_t>(readLittleEndian(1));
}

uint16_t WavChunkReader::readUInt16()
{
    return static_cast<uint16_t>(readLittleEndian(2));
}

uint32_t WavChunkReader::readUInt32()
{
    return readLittleEndian(4);
}

float WavChunkReader::readFloat()
{
    return std::bit_cast<float>(readUInt32());
}

std::string WavChunkReader::readWord()
{
    std::string word;
    while (left_ > 0)
    {
        const int c = in_.peek();
        if (c == std::char_traits<char>::eof())
            break;
        if (std::isspace(c) == 0)
            break;
        in_.get();
        --left_;
    }
    while (left_ > 0)
    {
        const int c = in_.peek();
        if (c == std::char_traits<char>::eof() || std::isspace(c) != 0)
            break;
        word += static_cast<char>(in_.get());
        --left_;
    }
    in_.clear(in_.rdstate() & ~std::ios::eofbit);
    return word;
}

uint32_t boundedCount(uint32_t count, uint64_t bodyLeft, uint32_t entrySize)
{
    return static_cast<uint32_t>(std::min<uint64_t>(count, bodyLeft / entrySize));
}

void WavAcid::read(WavChunkReader& body)
{
    flags = body.readUInt32();
    rootNote = body.readUInt16();
    reserved1 = body.readUInt16();
    reserved2 = body.readUInt32();
    beats = body.readUInt32();
    meterDenominator = body.readUInt16();
    meterNumerator = body.readUInt16();
    tempo = body.readFloat();
}

void WavAcid::write(std::ostream& out) const
{
    writeHeader(out, id, size);
    writeUInt32(out, flags);
    writeUInt16(out, rootNote);
    writeUInt16(out, reserved1);
    writeUInt32(out, reserved2);
    writeUInt32(out, beats);
    writeUInt16(out, meterDenominator);
    writeUInt16(out, meterNumerator);
    writeFloat(out, tempo);
}

void WavCue::read(WavChunkReader& body)
{
    const uint32_t count = boundedCount(body.readUInt32(), body.left(), pointSize);
    points.assign(count, WavCuePoint());
    for (WavCuePoint& point : points)
    {
        point.identifier = body.readUInt32();
        point.position = body.readUInt32();
        point.dataChunkId = body.readUInt32();
        point.chunkStart = body.readUInt32();
        point.blockStart = body.readUInt32();
        point.sampleOffset = body.readUInt32();
    }
}

void WavCue::write(std::ostream& out) const
{
    writeHeader(out, id, size);
    writeUInt32(out, static_cast<uint32_t>(points.size()));
    for (const WavCuePoint& point : points)
    {
        writeUInt32(out, point.identifier);
        writeUInt32(out, point.position);
        writeUInt32(out, point.dataChunkId);
        writeUInt32(out, point.chunkStart);
        writeUInt32(out, point.blockStart);
        writeUInt32(out, point.sampleOffset);
    }
}

void WavFormat::read(WavChunkReader& body)
{
    formatTag = body.readUInt16();
    channels = body.readUInt16();
    sampleRate = body.readUInt32();
    bytesPerSecond = body.readUInt32();
    blockAlign = body.readUInt16();
    bitsPerSample = body.readUInt16();
    subFormat = 0;
    if (formatTag != tagExtensible || body.left() < 24)
        return;
    body.readUInt16(); // extension size
    body.readUInt16(); // valid bits
    body.readUInt32(); // channel mask
    const uint16_t tag = body.readUInt16();
    uint8_t tail[sizeof standardGuidTail];
    for (uint8_t& byte : tail)
        byte = body.readUInt8();
    if (body.complete() && std::memcmp(tail, standardGuidTail, sizeof tail) == 0)
        subFormat = tag;
}

void WavFormat::write(std::ostream& out) const
{
    writeHeader(out, id, size);
    writeUInt16(out, formatTag);
    writeUInt16(out, channels);
    writeUInt32(out, sampleRate);
    writeUInt32(out, bytesPerSecond);
    writeUInt16(out, blockAlign);
    writeUInt16(out, bitsPerSample);
}

void WavInstrument::read(WavChunkReader& body)
{
    unshiftedNote = body.readUInt8();
    fineTune = body.readUInt8();
    gain = body.readUInt8();
    lowNote = body.readUInt8();
    highNote = body.readUInt8();
    lowVelocity = body.readUInt8();
    highVelocity = body.readUInt8();
}

void WavInstrument::write(std::ostream& out) const
{
    writeHeader(out, id, size);
    for (const uint8_t value : {unshiftedNote, fineTune, gain, lowNote, highNote, lowVelocity, highVelocity})
        writeUInt8(out, value);
}

void WavLabel::read(WavChunkReader& body)
{
    cuePointId = body.readUInt32();
    text = body.readWord();
}

void WavLabel::write(std::ostream& out) const
{
    writeHeader(out, id, size);
    writeUInt32(out, cuePointId);
    writeText(out, text);
}

void WavLabeledText::read(WavChunkReader& body)
{
    cuePointId = body.readUInt32();
    sampleLength = body.readUInt32();
    purpose = body.readUInt32();
    country = body.readUInt16();
    language = body.readUInt16();
    dialect = body.readUInt16();
    codePage = body.readUInt16();
    text = body.readWord();
}

void WavLabeledText::write(std::ostream& out) const
{
    writeHeader(out, id, size);
    writeUInt32(out, cuePointId);
    writeUInt32(out, sampleLength);
    writeUInt32(out, purpose);
    writeUInt16(out, country);
    writeUInt16(out, language);
    writeUInt16(out, dialect);
    writeUInt16(out, codePage);
    writeText(out, text);
}

void WavPlaylist::read(WavChunkReader& body)
{
    const uint32_t count = boundedCount(body.readUInt32(), body.left(), segmentSize);
    segments.assign(count, WavSegment());
    for (WavSegment& segment : segments)
    {
        segment.cuePointId = body.readUInt32();
        segment.length = body.readUInt32();
        segment.repeats = body.readUInt32();
    }
}

void WavPlaylist::write(std::ostream& out) const
{
    writeHeader(out, id, size);
    writeUInt32(out, static_cast<uint32_t>(segments.size()));
    for (const WavSegment& segment : segments)
    {
        writeUInt32(out, segment.cuePointId);
        writeUInt32(out, segment.length);
        writeUInt32(out, segment.repeats);
    }
}

void WavSampler::read(WavChunkReader& body)
{
    manufacturer = body.readUInt32();
    product = body.readUInt32();
    samplePeriod = body.readUInt32();
    unityNote = body.readUInt32();
    pitchFraction = body.readUInt32();
    smpteFormat = body.readUInt32();
    smpteOffset = body.readUInt32();
    const uint32_t count = body.readUInt32();
    samplerData = body.readUInt32();
    loops.assign(boundedCount(count, body.left(), loopSize), WavSampleLoop());
    for (WavSampleLoop& loop : loops)
    {
        loop.cuePointId = body.readUInt32();
        loop.type = body.readUInt32();
        loop.start = body.readUInt32();
        loop.end = body.readUInt32();
        loop.fraction = body.readUInt32();
        loop.playCount = body.readUInt32();
    }
}

void WavSampler::write(std::ostream& out) const
{
    writeHeader(out, id, size);
    for (const uint32_t value : {manufacturer, product, samplePeriod, unityNote, pitchFraction, smpteFormat,
                                 smpteOffset, static_cast<uint32_t>(loops.size()), samplerData})
        writeUInt32(out, value);
    for (const WavSampleLoop& loop : loops)
        for (const uint32_t value : {loop.cuePointId, loop.type, loop.start, loop.end, loop.fraction, loop.playCount})
            writeUInt32(out, value);
}

} // namespace zevo
