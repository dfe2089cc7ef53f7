/*
 * Turns the bodies of WAVE chunks into records and records back into chunks. A record's layout
 * lists its members in file order, and one pair of templates walks that list in both directions,
 * picking the byte format from each member's type. Reading goes through a WavChunkReader, which
 * counts down the bytes left in the body and gives zeros once they run out, so a record's read()
 * needs no error path. Lists follow a count, which is capped by the body before memory is taken.
 * read() starts behind identifier and size; write() puts out the values the record holds for them.
 */
#include "sampler/WavChunks.h"

#include "foundation/IOStream.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <tuple>

namespace zevo
{

namespace
{

// The identifier of the extensible format's standard sub-formats after their first two bytes.
constexpr uint8_t standardGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                          0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

void writeHeader(std::ostream& out, uint32_t id, uint32_t size)
{
    // The size goes out as the record holds it and is not worked out from the fields, so it has to
    // be set before write() when a list or text grows. A cue list of two points needs 4 + 2 * 24 =
    // 52.
    writeUInt32(out, id);
    writeUInt32(out, size);
}

// One field of each type a record holds; a text is one word.
void readField(WavChunkReader& body, uint8_t& field)
{
    field = body.readUInt8();
}

void readField(WavChunkReader& body, uint16_t& field)
{
    field = body.readUInt16();
}

void readField(WavChunkReader& body, uint32_t& field)
{
    field = body.readUInt32();
}

void readField(WavChunkReader& body, float& field)
{
    field = body.readFloat();
}

void readField(WavChunkReader& body, std::string& field)
{
    field = body.readWord();
}

void writeField(std::ostream& out, uint8_t value)
{
    out.put(static_cast<char>(value));
}

void writeField(std::ostream& out, uint16_t value)
{
    writeUInt16(out, value);
}

void writeField(std::ostream& out, uint32_t value)
{
    writeUInt32(out, value);
}

void writeField(std::ostream& out, float value)
{
    // The bits go out unchanged, so 120.0f is written as 0x42F00000 and readFloat gives back the
    // same bits.
    writeUInt32(out, std::bit_cast<uint32_t>(value));
}

void writeField(std::ostream& out, const std::string& text)
{
    writeChars(out, text);
}

// A layout is a tuple of pointers to a record's members in file order, so that reading and writing
// follow one list.
template <class Record, class Layout>
void readFields(WavChunkReader& body, Record& record, const Layout& layout)
{
    // The fold over the comma runs from left to right, so the order in the layout is the order in
    // the stream. The member's type picks the readField overload and with it the number of bytes:
    // widening a uint16_t member to uint32_t would shift the fields after it.
    std::apply([&](auto... members) { (readField(body, record.*members), ...); }, layout);
}

template <class Record, class Layout>
void writeFields(std::ostream& out, const Record& record, const Layout& layout)
{
    std::apply([&](auto... members) { (writeField(out, record.*members), ...); }, layout);
}

// A list of count entries, bounded by what the body holds.
template <class Entry, class Layout>
void readEntries(WavChunkReader& body, uint32_t count, uint32_t entrySize, std::vector<Entry>& entries,
                 const Layout& layout)
{
    // The count is capped before assign, so a damaged one cannot ask for more entries than the
    // body has bytes for. Entries from an earlier read are replaced. entrySize must equal the
    // bytes the layout takes, or the cap no longer fits the fields.
    entries.assign(boundedCount(count, body.left(), entrySize), Entry());
    for (Entry& entry : entries)
        readFields(body, entry, layout);
}

template <class Entry, class Layout>
void writeEntries(std::ostream& out, const std::vector<Entry>& entries, const Layout& layout)
{
    for (const Entry& entry : entries)
        writeFields(out, entry, layout);
}

// The fields after identifier and size. The format's extensible tail, the lists' counts and the
// sampler's vendor data are read and written around them.
constexpr auto acidLayout =
    std::make_tuple(&WavAcid::flags, &WavAcid::rootNote, &WavAcid::reserved1, &WavAcid::reserved2,
                    &WavAcid::beats, &WavAcid::meterDenominator, &WavAcid::meterNumerator, &WavAcid::tempo);
// Six fields of four bytes make the 24 of WavCue::pointSize, which caps the list.
constexpr auto cuePointLayout =
    std::make_tuple(&WavCuePoint::identifier, &WavCuePoint::position, &WavCuePoint::dataChunkId,
                    &WavCuePoint::chunkStart, &WavCuePoint::blockStart, &WavCuePoint::sampleOffset);
// 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes, the value of WavFormat::fixedSize; the extensible tail starts
// right behind them.
constexpr auto formatLayout =
    std::make_tuple(&WavFormat::formatTag, &WavFormat::channels, &WavFormat::sampleRate,
                    &WavFormat::bytesPerSecond, &WavFormat::blockAlign, &WavFormat::bitsPerSample);
constexpr auto instrumentLayout =
    std::make_tuple(&WavInstrument::unshiftedNote, &WavInstrument::fineTune, &WavInstrument::gain,
                    &WavInstrument::lowNote, &WavInstrument::highNote, &WavInstrument::lowVelocity,
                    &WavInstrument::highVelocity);
constexpr auto labelLayout = std::make_tuple(&WavLabel::cuePointId, &WavLabel::text);
// The fields before the text take 3 * 4 + 4 * 2 = 20 bytes, the record's default size.
constexpr auto labeledTextLayout =
    std::make_tuple(&WavLabeledText::cuePointId, &WavLabeledText::sampleLength, &WavLabeledText::purpose,
                    &WavLabeledText::country, &WavLabeledText::language, &WavLabeledText::dialect,
                    &WavLabeledText::codePage, &WavLabeledText::text);
constexpr auto segmentLayout =
    std::make_tuple(&WavSegment::cuePointId, &WavSegment::length, &WavSegment::repeats);
// Seven fields of four bytes make 28; the loop count and samplerData, handled in read() and
// write(), bring them to the 36 of WavSampler::fixedSize.
constexpr auto samplerLayout =
    std::make_tuple(&WavSampler::manufacturer, &WavSampler::product, &WavSampler::samplePeriod,
                    &WavSampler::unityNote, &WavSampler::pitchFraction, &WavSampler::smpteFormat,
                    &WavSampler::smpteOffset);
// Must stay at six fields of four bytes, the 24 of WavSampler::loopSize.
constexpr auto sampleLoopLayout =
    std::make_tuple(&WavSampleLoop::cuePointId, &WavSampleLoop::type, &WavSampleLoop::start,
                    &WavSampleLoop::end, &WavSampleLoop::fraction, &WavSampleLoop::playCount);

} // namespace

uint32_t WavChunkReader::readLittleEndian(int bytes)
{
    // Built from the lowest byte up: 0x44 and then 0xAC give 0xAC44, which is 44100. At most four
    // bytes fit the value.
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
    {
        // The body's end is tested before the stream is touched, so in_ stays at the first byte
        // behind the body.
        const int byte = left_ > 0 ? in_.get() : std::char_traits<char>::eof();
        if (byte == std::char_traits<char>::eof())
        {
            // Cut off: the rest of the field, and of the body, is zeros.
            complete_ = false;
            left_ = 0;
            // A get() that meets the end of the stream sets its error bits, and further reads from
            // the stream would fail while they stay set.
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
    // Looking with peek() before taking leaves the white space that ends the word in the body,
    // still counted in left(). A body that ends first gives the characters found so far, or an
    // empty text.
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
    // peek() at the end of the stream sets eofbit, which would make the next read fail. Only that
    // bit is dropped; the others stay.
    in_.clear(in_.rdstate() & ~std::ios::eofbit);
    return word;
}

uint32_t boundedCount(uint32_t count, uint64_t bodyLeft, uint32_t entrySize)
{
    // The division drops a partial last entry: with 50 bytes left and entries of 24, a count of
    // 1000 becomes 2. The result is never above count, so it fits 32 bits. entrySize must not be
    // 0.
    return static_cast<uint32_t>(std::min<uint64_t>(count, bodyLeft / entrySize));
}

void WavAcid::read(WavChunkReader& body)
{
    readFields(body, *this, acidLayout);
}

void WavAcid::write(std::ostream& out) const
{
    writeHeader(out, id, size);
    writeFields(out, *this, acidLayout);
}

void WavCue::read(WavChunkReader& body)
{
    // Taken first, so that left() covers just the points when readEntries caps the count.
    const uint32_t count = body.readUInt32();
    readEntries(body, count, pointSize, points, cuePointLayout);
}

void WavCue::write(std::ostream& out) const
{
    writeHeader(out, id, size);
    writeUInt32(out, static_cast<uint32_t>(points.size()));
    writeEntries(out, points, cuePointLayout);
}

void WavFormat::read(WavChunkReader& body)
{
    readFields(body, *this, formatLayout);
    // Cleared first, so that a record read a second time does not keep its former sub-format.
    subFormat = 0;
    // The tail is 2 + 2 + 4 bytes and a 16-byte identifier, 24 in all, so an extensible body needs
    // at least 40. A shorter one leaves subFormat at 0.
    if (formatTag != tagExtensible || body.left() < 24)
        return;
    body.readUInt16(); // extension size
    body.readUInt16(); // valid bits
    body.readUInt32(); // channel mask
    const uint16_t tag = body.readUInt16();
    uint8_t tail[sizeof standardGuidTail];
    for (uint8_t& byte : tail)
        byte = body.readUInt8();
    // The body's size may promise more than the stream holds; complete() rules out a tag or tail
    // filled up with zeros.
    if (body.complete() && std::memcmp(tail, standardGuidTail, sizeof tail) == 0)
        subFormat = tag;
}

void WavFormat::write(std::ostream& out) const
{
    writeHeader(out, id, size);
    writeFields(out, *this, formatLayout);
}

void WavInstrument::read(WavChunkReader& body)
{
    readFields(body, *this, instrumentLayout);
}

void WavInstrument::write(std::ostream& out) const
{
    // Just the seven bytes go out; the pad byte is not written here.
    writeHeader(out, id, size);
    writeFields(out, *this, instrumentLayout);
}

void WavLabel::read(WavChunkReader& body)
{
    readFields(body, *this, labelLayout);
}

void WavLabel::write(std::ostream& out) const
{
    writeHeader(out, id, size);
    writeFields(out, *this, labelLayout);
}

void WavLabeledText::read(WavChunkReader& body)
{
    readFields(body, *this, labeledTextLayout);
}

void WavLabeledText::write(std::ostream& out) const
{
    writeHeader(out, id, size);
    writeFields(out, *this, labeledTextLayout);
}

void WavPlaylist::read(WavChunkReader& body)
{
    const uint32_t count = body.readUInt32();
    readEntries(body, count, segmentSize, segments, segmentLayout);
}

void WavPlaylist::write(std::ostream& out) const
{
    writeHeader(out, id, size);
    writeUInt32(out, static_cast<uint32_t>(segments.size()));
    writeEntries(out, segments, segmentLayout);
}

void WavSampler::read(WavChunkReader& body)
{
    readFields(body, *this, samplerLayout);
    // The count and samplerData stand between the fixed fields and the loops, so both are taken
    // before readEntries looks at what is left.
    const uint32_t count = body.readUInt32();
    samplerData = body.readUInt32();
    readEntries(body, count, loopSize, loops, sampleLoopLayout);
}

void WavSampler::write(std::ostream& out) const
{
    writeHeader(out, id, size);
    writeFields(out, *this, samplerLayout);
    writeUInt32(out, static_cast<uint32_t>(loops.size()));
    writeUInt32(out, samplerData);
    writeEntries(out, loops, sampleLoopLayout);
}

} // namespace zevo
