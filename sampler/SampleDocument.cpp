// A sample's dictionary form: its settings, its format and its data.

#include "sampler/Sample.h"

#include "foundation/KeyNames.h"
#include "foundation/Logger.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace zevo
{

namespace
{

// Installed sample files hold their values XORed with this word; "resident" entries of the resources
// document undo it. It hides the values from casual reading and protects nothing.
constexpr uint32_t scramblerWord = 0x5A3C96E1;

uint32_t readWord(const uint8_t* bytes)
{
    // The lowest byte comes first whatever the host's own order: 00 00 80 3F gives 0x3F800000, the
    // bits of 1.0f.
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

void writeWord(uint32_t word, uint8_t* bytes)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(word >> (8 * i));
}

struct FreeBuffer
{
    void operator()(void* bytes) const { std::free(bytes); }
};

} // namespace

void Sample::read(const Dictionary& entry)
{
    entry.get(keySampleStart, start_);
    entry.get(keySampleEnd, end_);
    // An end below 1 counts as unset. With no data held yet this gives −1, which the last check in
    // this method replaces once readData has brought frames.
    if (end_ < 1)
        end_ = descriptor_.frames - 1;

    const bool hasLoopStart = entry.get(keySampleLoopStart, loopStart_);
    const bool hasLoopEnd = entry.get(keySampleLoopEnd, loopEnd_);
    // Either bound alone switches the mode, whatever it was before. The bounds stay as read,
    // without the stretching to 512 frames that setLoop does.
    if (hasLoopStart || hasLoopEnd)
        loopMode_ = loopInRelease;

    int32_t rootKey = descriptor_.rootKey;
    entry.get(keyWaveRootNote, rootKey);
    // Read second, so this key wins when the entry holds both root notes.
    entry.get(keySampleRootNote, rootKey);
    setRootKey(rootKey);
    int32_t detune = descriptor_.detune;
    entry.get(keySampleDetuneCoarse, detune);
    setDetune(detune);

    // The data held now is what a scrambled file gave; the entry's own data (below) never is.
    bool resident = false;
    if (entry.get("resident", resident))
    {
        if (resident)
        {
            setFlags(flagResident);
            bool unencrypted = false;
            // An entry without this flag counts as scrambled, since the flag starts false.
            entry.get("unencrypted", unencrypted);
            if (!unencrypted)
                scramble();
        }
        else
        {
            clearFlags(flagResident);
        }
    }
    bool exported = false;
    if (entry.get("export", exported))
        exported ? setFlags(flagExport) : clearFlags(flagExport);

    // The channel and frame counts describe the entry's data; without it they would make the sample
    // claim values its buffer does not hold.
    int32_t channels = descriptor_.channels;
    int32_t frames = descriptor_.frames;
    const bool hasChannels = entry.get("channels", channels);
    const bool hasFrames = entry.get("samples", frames);
    entry.get("samplerate", descriptor_.sampleRate);
    entry.get("bitdepth", descriptor_.bitDepth);

    if (entry.getElement("sampledata"))
    {
        readData(entry, channels, frames);
    }
    else if ((hasChannels && channels != descriptor_.channels) || (hasFrames && frames != descriptor_.frames))
    {
        if (Logger* logger = getLogger())
            logger->log(2, "sample \"%s\": the entry says %d channels of %d frames, the data holds %d of %d; kept",
                        descriptor_.name.c_str(), channels, frames, descriptor_.channels, descriptor_.frames);
    }

    // Runs after the data may have been replaced, so the end is held to the frames now present:
    // with 1000 frames, an end of 5000 becomes 999.
    if (descriptor_.frames > 0 && (end_ < 1 || end_ > descriptor_.frames - 1))
        end_ = descriptor_.frames - 1;
}

void Sample::readData(const Dictionary& entry, int32_t channels, int32_t frames)
{
    // Freed before any check, so each throw below leaves the sample without data. The counts came
    // by value and survive this.
    freeData();
    if (channels < 1)
        throw Exception::SampleDataCorrupt(__PRETTY_FUNCTION__);
    void* bytes = nullptr;
    // A negative frame count is taken as 0, because the cast to size_t would turn it into a huge
    // size.
    size_t size = static_cast<size_t>(std::max(frames, 0)) * static_cast<size_t>(channels) * sizeof(float);
    if (!entry.getData("sampledata", &bytes, &size))
        throw Exception::SampleDataCorrupt(__PRETTY_FUNCTION__);
    // Owns the decoded bytes from here on, so the throws below free them as well as the normal
    // return.
    const std::unique_ptr<void, FreeBuffer> owned(bytes);

    // Whole frames only: 20 bytes for 2 channels make 20 / 8 = 2 frames, and the last 4 bytes are
    // ignored. The earlier check on channels keeps the divisor above 0.
    const size_t decoded = size / (sizeof(float) * static_cast<size_t>(channels));
    // One below the maximum, so that frames + 1, the count with the guard frame, still fits an
    // int32_t.
    if (decoded > static_cast<size_t>(std::numeric_limits<int32_t>::max() - 1))
        throw Exception::SampleDataCorrupt(__PRETTY_FUNCTION__);
    const int32_t decodedFrames = static_cast<int32_t>(decoded);
    float* values = allocateValues(channels, decodedFrames);
    if (values == nullptr)
        throw Exception::SampleDataCorrupt(__PRETTY_FUNCTION__);
    const auto* in = static_cast<const uint8_t*>(bytes);
    const size_t count = valueCount(channels, decodedFrames);
    for (size_t i = 0; i < count; ++i)
        values[i] = std::bit_cast<float>(readWord(in + 4 * i));
    // The sample owns the buffer from here. The loop filled the real frames only; the guard frame
    // is set by this call.
    adoptData(values, channels, decodedFrames);
}

// At most once per buffer: reading a resident entry again must not undo the first time.
void Sample::scramble()
{
    // XOR is its own inverse, so a second pass would bring the scrambled values back. Buffers of
    // one or two frames are passed over and keep the flag clear.
    if (descriptor_.data == nullptr || descriptor_.frames <= 2 || scrambled_)
        return;
    const size_t count = valueCount(descriptor_.channels, descriptor_.frames);
    for (size_t i = 0; i < count; ++i)
        descriptor_.data[i] = std::bit_cast<float>(std::bit_cast<uint32_t>(descriptor_.data[i]) ^ scramblerWord);
    scrambled_ = true;
    // The guard still holds the first frame as it was before the XOR, so it must be copied again.
    setGuard();
}

// The loop mode is not written; read chooses loopInRelease when it finds a loop bound.
void Sample::writeSettings(Dictionary& entry) const
{
    entry.set(keySampleStart, start_, 0, true);
    entry.set(keySampleEnd, end_, 0, true);
    entry.set(keySampleLoopStart, loopStart_, 0, true);
    entry.set(keySampleLoopEnd, loopEnd_, 0, true);
    entry.set(keySampleRootNote, descriptor_.rootKey, 0, true);
    entry.set(keySampleDetuneCoarse, descriptor_.detune, 0, true);
}

void Sample::write(Dictionary& entry) const
{
    writeFormat(entry);
    if (getFrameCount() != 0)
        writeData(entry);
}

void Sample::writeFormat(Dictionary& entry) const
{
    entry.set("channels", descriptor_.channels, 0, true);
    // Taken from getFrameCount, not from the descriptor, so a sample without a buffer writes 0
    // frames.
    entry.set("samples", getFrameCount(), 0, true);
    entry.set("samplerate", descriptor_.sampleRate, 0, true);
    entry.set("bitdepth", descriptor_.bitDepth, 0, true);
}

void Sample::writeData(Dictionary& entry) const
{
    const size_t count = valueCount(descriptor_.channels, getFrameCount());
    // The nothrow form gives null on failure, which ends in a log message and an entry without
    // "sampledata". The extra byte keeps the array from being empty when the count is 0.
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[count * sizeof(float) + 1]);
    if (!bytes)
    {
        if (Logger* logger = getLogger())
            logger->log(3, "caught exception: no memory to write the data of sample \"%s\"",
                        descriptor_.name.c_str());
        return;
    }
    // The guard frame is left out, since readData builds it again through adoptData.
    for (size_t i = 0; i < count; ++i)
        writeWord(std::bit_cast<uint32_t>(descriptor_.data[i]), bytes.get() + 4 * i);
    entry.setData("sampledata", bytes.get(), count * sizeof(float), 0, true);
}

} // namespace zevo
