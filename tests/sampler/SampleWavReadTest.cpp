/*
 * Feeds WAV bytes to SampleWav and checks what a read leaves behind: values, loop, root key,
 * regions, chunk records and, after a refusal, the error and an unchanged sample. The usual path
 * runs from WavBuilder, a helper here or a hex fixture through loadBytes() into a sample from
 * newWav(), whose getters are then compared with a table of cases. Refusals and
 * NothingOfAnEarlierFileStays load twice into one sample on purpose, to see what the second read
 * keeps or clears. Multichannel data is expected back as one channel holding the mean.
 */
#include "sampler/SampleWav.h"

#include "foundation/File.h"
#include "tests/sampler/WavFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sys/stat.h>

namespace
{

using namespace zevo;
using test::fromHex;
using test::loadBytes;
using test::valuesOf;
using test::WavBuilder;

SharedObjectPtr<SampleWav> newWav()
{
    return SharedObjectPtr<SampleWav>(new SampleWav(nullptr));
}

// Builds a file whose fmt chunk has the extensible form. container is the width a value takes up
// in the file, bits the part of it that counts, and subFormat the real format tag. With
// standardGuid false the GUID's tail is spoiled, so a reader that went by subFormat alone would
// wrongly accept the file.
std::vector<uint8_t> extensible(uint16_t subFormat, uint16_t channels, uint16_t bits, uint16_t container,
                                const std::vector<uint8_t>& data, bool standardGuid = true)
{
    std::vector<uint8_t> body;
    // The frame size goes by the container, not by the valid bits: 2 channels in 16-bit containers
    // make 2 * 16 / 8 = 4 bytes.
    const uint16_t align = static_cast<uint16_t>(channels * container / 8);
    WavBuilder::put16(body, 0xFFFE);
    WavBuilder::put16(body, channels);
    WavBuilder::put32(body, 8000);
    WavBuilder::put32(body, 8000u * align);
    WavBuilder::put16(body, align);
    WavBuilder::put16(body, container);
    // The length of the extension that follows: 2 bytes of valid bits, 4 of channel mask and 16 of
    // GUID, whose first 2 bytes are subFormat.
    WavBuilder::put16(body, 22);
    WavBuilder::put16(body, bits);
    WavBuilder::put32(body, 4);
    WavBuilder::put16(body, subFormat);
    for (const uint8_t byte : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
        body.push_back(standardGuid ? byte : 0x42);
    return WavBuilder().chunk("fmt ", body).data(data).build();
}

// One mono frame per case, lowest byte first. Eight bits are unsigned around 0x80: 0x40 gives (64
// - 128) / 128 = -0.5. Wider values are signed and divided by a power of two: 0xFFFF at 16 bits is
// -1 / 32768. The 12-bit case reads as 0x7FF0 / 32768 = 2047 / 2048.
TEST(SampleWavRead, ValuesOfEveryIntegerWidth)
{
    struct Case
    {
        uint16_t bits;
        std::vector<uint8_t> bytes;
        double value;
    };
    for (const Case& c : {Case{8, {0x00}, -1.0}, Case{8, {0x40}, -0.5}, Case{8, {0x7F}, -0.0078125}, Case{8, {0x80}, 0.0},
                          Case{8, {0xC0}, 0.5}, Case{8, {0xFF}, 0.9921875}, Case{16, {0x00, 0x40}, 0.5},
                          Case{16, {0x00, 0x80}, -1.0}, Case{16, {0xFF, 0x7F}, 0.999969482421875},
                          Case{16, {0xFF, 0xFF}, -3.0517578125e-05}, Case{24, {0x00, 0x00, 0x80}, -1.0},
                          Case{24, {0xFF, 0xFF, 0x7F}, 0.99999988079071044921875}, Case{24, {0x00, 0x00, 0x40}, 0.5},
                          Case{12, {0xF0, 0x7F}, 0.99951171875} /* left-justified in 16 bits */,
                          Case{32, {0x00, 0x00, 0x00, 0x40}, 0.5}, Case{32, {0x00, 0x00, 0x00, 0x80}, -1.0},
                          Case{32, {0xFF, 0xFF, 0xFF, 0x7F}, 1.0} /* rounded to float */})
    {
        const SharedObjectPtr<SampleWav> sample = newWav();
        ASSERT_TRUE(loadBytes(*sample, WavBuilder().pcm(1, c.bits).data(c.bytes).build()).isSuccess()) << c.bits;
        ASSERT_EQ(sample->getFrameCount(), 1);
        // Exact comparison works because dividing by a power of two loses nothing. The largest
        // 32-bit integer is the exception: it needs more than a float's 24 bits, so 2147483647 /
        // 2^31 becomes 1.0.
        EXPECT_EQ(sample->getData()[0], static_cast<float>(c.value)) << c.bits << " bits";
        EXPECT_EQ(sample->getBitDepth(), c.bits);
    }
}

// The stereo cases expect -1 / 65536, half a 16-bit step, so the mean of the channels can't be
// formed in 16-bit integers. The piped file must give the same values as the plain one: sizes
// beyond the file are cut to the bytes that are there.
TEST(SampleWavRead, FilesWrittenElsewhere)
{
    struct Case
    {
        const char* what;
        std::string_view hex;
        std::vector<float> values;
        int32_t rate, bits;
    };
    for (const Case& c :
         {Case{"Python, unsigned 8 bits, no pad byte at the end", test::pythonUnsigned8,
               {-1.0f, 0.0f, 0.9921875f, -0.5f, 0.5f, -0.9921875f, 0.984375f}, 8000, 8},
          Case{"Python and SoX, 16-bit stereo", test::stereo16, {0.25f, -0.0000152587890625f}, 8000, 16},
          Case{"Python, 24 bits, no pad byte", test::python24, {0.5f, -1.0f, 0.99999988079071044921875f}, 8000, 24},
          Case{"Python, 32-bit integers", test::python32, {0.5f, 1.0f}, 8000, 32},
          Case{"SoX, 24 bits extensible", test::sox24, {0.5f, -1.0f, 0.99999988079071044921875f}, 8000, 24},
          Case{"SoX, 32-bit integers extensible", test::sox32, {0.5f, 1.0f}, 8000, 32},
          Case{"SoX, 32-bit float", test::soxFloat32, {0.5f, -0.25f}, 8000, 32},
          Case{"SoX, 64-bit float", test::soxFloat64, {0.5f, -0.25f}, 8000, 64},
          Case{"SoX to a pipe: sizes beyond the file", test::soxPipe, {0.25f, -0.0000152587890625f}, 8000, 16}})
    {
        const SharedObjectPtr<SampleWav> sample = newWav();
        const Error result = loadBytes(*sample, fromHex(c.hex));
        ASSERT_TRUE(result.isSuccess()) << c.what << ": " << sample->getRefusal();
        EXPECT_EQ(valuesOf(*sample), c.values) << c.what;
        EXPECT_EQ(sample->getChannels(), 1) << c.what;
        EXPECT_EQ(sample->getSampleRate(), c.rate) << c.what;
        EXPECT_EQ(sample->getBitDepth(), c.bits) << c.what;
        // A file without a loop gets one that is off and covers the second half: 7 frames give 7 /
        // 2 = 3 to 6. Ends name the last frame itself, not the one after it.
        const int32_t frames = static_cast<int32_t>(c.values.size());
        EXPECT_EQ(sample->getStart(), 0) << c.what;
        EXPECT_EQ(sample->getEnd(), frames - 1) << c.what;
        EXPECT_EQ(sample->getLoop().mode, Sample::loopOff) << c.what;
        EXPECT_EQ(sample->getLoop().start, frames / 2) << c.what;
        EXPECT_EQ(sample->getLoop().end, frames - 1) << c.what;
        // One frame more than the count is stored, a copy of the first, so the index frames is
        // valid here.
        EXPECT_EQ(sample->getData()[frames], c.values.front()) << c.what << ": the guard";
        EXPECT_EQ(sample->getLayout(), SampleDescriptor::layoutInterleaved) << c.what;
    }
}

// Each case loads a good file and then one that must be refused, which may not leave the sample
// partly changed. withData false asks for the header alone; a missing or unsupported format is
// refused even then.
TEST(SampleWavRead, Refusals)
{
    const std::vector<uint8_t> oneFrame = {0x00, 0x40};
    struct Case
    {
        const char* what;
        std::vector<uint8_t> file;
        bool withData;
    };
    const std::vector<uint8_t> good = WavBuilder().pcm(1, 16).data(oneFrame).build();
    // Each file is wrong in one chosen way. The header is cut to 11 of its 12 bytes; three words
    // make a fmt of 12 bytes instead of 16; two 16-bit channels need an alignment of 4, not 2. The
    // 40-bit case has the matching alignment 5, so only its width can be the reason. The rate
    // 0x80000000 turns negative as a signed 32-bit number.
    for (const Case& c :
         {Case{"nothing", {}, true}, Case{"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 11), true},
          Case{"RIFX", WavBuilder().pcm(1, 16).data(oneFrame).build("RIFX"), true},
          Case{"not WAVE", WavBuilder().pcm(1, 16).data(oneFrame).build("RIFF", "AVI "), true},
          Case{"AIFF", WavBuilder().pcm(1, 16).data(oneFrame).build("FORM", "AIFF"), true},
          Case{"no fmt", WavBuilder().data(oneFrame).build(), true},
          Case{"no fmt, no data asked", WavBuilder().data(oneFrame).build(), false},
          Case{"a short fmt", WavBuilder().chunk("fmt ", WavBuilder::words({0x00010001, 8000, 16000})).data(oneFrame).build(), true},
          Case{"no data", WavBuilder().pcm(1, 16).build(), true},
          Case{"an empty data chunk", WavBuilder().pcm(1, 16).data({}).build(), true},
          Case{"less than a frame", WavBuilder().pcm(2, 16).data(oneFrame).build(), true},
          Case{"no channels", WavBuilder().format(1, 0, 8000, 0, 16).data(oneFrame).build(), true},
          Case{"block alignment 0", WavBuilder().format(1, 2, 8000, 0, 16).data(oneFrame).build(), true},
          Case{"block alignment too small", WavBuilder().format(1, 2, 8000, 2, 16).data({1, 2, 3, 4}).build(), true},
          Case{"block alignment too large", WavBuilder().format(1, 1, 8000, 4, 16).data({1, 2, 3, 4}).build(), true},
          Case{"0 bits", WavBuilder().format(1, 1, 8000, 0, 0).data(oneFrame).build(), true},
          Case{"40 bits", WavBuilder().format(1, 1, 8000, 5, 40).data({1, 2, 3, 4, 5}).build(), true},
          Case{"16-bit float", WavBuilder().format(3, 1, 8000, 2, 16).data(oneFrame).build(), true},
          Case{"mu-law", fromHex(test::soxMuLaw), true},
          Case{"mu-law, no data asked", fromHex(test::soxMuLaw), false},
          Case{"ADPCM", WavBuilder().format(2, 1, 8000, 256, 4).data(std::vector<uint8_t>(256)).build(), true},
          Case{"rate 0", WavBuilder().pcm(1, 16, 0).data(oneFrame).build(), true},
          Case{"a rate of 5 MHz", WavBuilder().pcm(1, 16, 5000000).data(oneFrame).build(), true},
          Case{"a negative rate", WavBuilder().pcm(1, 16, 0x80000000u).data(oneFrame).build(), true},
          Case{"extensible of another kind", extensible(1, 1, 16, 16, oneFrame, false), true},
          Case{"extensible mu-law", extensible(7, 1, 8, 8, {0x80}), true},
          Case{"extensible, cut short", WavBuilder().format(0xFFFE, 1, 8000, 2, 16).data(oneFrame).build(), true}})
    {
        test::LogCapture log(2);
        const SharedObjectPtr<SampleWav> sample = newWav();
        ASSERT_TRUE(loadBytes(*sample, good).isSuccess());
        const std::vector<float> before = valuesOf(*sample);

        const Error result = loadBytes(*sample, c.file, c.withData);
        // Bytes have no path, so the message stops after "file"; FromAFile shows it with one. The
        // reason itself is in getRefusal() and must appear word for word in the log.
        EXPECT_EQ(result.getCode(), "EIFL") << c.what;
        EXPECT_EQ(result.getMessage(), "Failed to import file") << c.what;
        EXPECT_NE(result.getLocation().find("SampleWav::load"), std::string::npos) << c.what;
        EXPECT_FALSE(sample->getRefusal().empty()) << c.what;
        EXPECT_NE(test::loggedText(log).find("WAV file refused: " + sample->getRefusal()), std::string::npos) << c.what;
        // Nothing changed: the sample still holds the earlier file.
        EXPECT_EQ(valuesOf(*sample), before) << c.what;
        // Some refused files have 2 channels or another width, which would show here if their fmt
        // were stored before it was judged.
        EXPECT_EQ(sample->getRecords().format.channels, 1) << c.what;
        EXPECT_EQ(sample->getRecords().format.bitsPerSample, 16) << c.what;
    }
}

TEST(SampleWavRead, TheSpecificEdgeCases)
{
    // A stereo 16-bit file of 1000 frames: the channels' means, loop off over the second half.
    std::vector<uint8_t> data;
    // The left channel rises by 16 a frame and the right falls by 8, so the mean is k * 4 / 32768
    // and neither channel alone would pass. The cast keeps the two's complement bits of the
    // negative values.
    for (int k = 0; k < 1000; ++k)
    {
        WavBuilder::put16(data, static_cast<uint16_t>(k * 16));
        WavBuilder::put16(data, static_cast<uint16_t>(-k * 8));
    }
    const SharedObjectPtr<SampleWav> sample = newWav();
    ASSERT_TRUE(loadBytes(*sample, WavBuilder().pcm(2, 16, 44100).data(data).build()).isSuccess());
    ASSERT_EQ(sample->getFrameCount(), 1000);
    EXPECT_EQ(sample->getChannels(), 1);
    // Steps of 111 reach both the first frame and the last, 9 * 111 = 999. At k = 111 the halves
    // are 888 and -444, together 444 / 32768.
    for (int k = 0; k < 1000; k += 111)
        EXPECT_EQ(sample->getData()[k], 0.0f + (k * 16) * 0x1p-15f / 2 + (-k * 8) * 0x1p-15f / 2) << k;
    EXPECT_EQ(sample->getEnd(), 999);
    EXPECT_EQ(sample->getLoopStart(), 500);
    EXPECT_EQ(sample->getLoopEnd(), 999);
    EXPECT_EQ(sample->getLoopMode(), Sample::loopOff);
    EXPECT_EQ(sample->getRecords().format.channels, 2);

    // Without the data: no frames and no error, once there is a format.
    const SharedObjectPtr<SampleWav> header = newWav();
    ASSERT_TRUE(loadBytes(*header, WavBuilder().pcm(2, 16, 44100).data(data).build(), false).isSuccess());
    // With the header alone nothing is mixed down, so getChannels() gives the file's 2. The end is
    // frames - 1 = -1 and the data pointer is null, which users of such a sample have to expect.
    EXPECT_EQ(header->getFrameCount(), 0);
    EXPECT_EQ(header->getData(), nullptr);
    EXPECT_EQ(header->getChannels(), 2);
    EXPECT_EQ(header->getEnd(), -1);
    // Once the data is asked for, a file without a data chunk is refused; see "no data" in
    // Refusals.
    EXPECT_TRUE(loadBytes(*header, WavBuilder().pcm(1, 8).build(), false).isSuccess()) << "no data chunk at all";
}

// The root key tells whether the walk reached an smpl: 64 if it was read, the default 60 if not.
// With data ahead of fmt, its 4 bytes can be counted as 2 frames only after the later fmt is
// known.
TEST(SampleWavRead, TheChunkWalk)
{
    const std::vector<uint8_t> smpl64 = WavBuilder::words({0, 0, 0, 64, 0x80000000u, 0, 0, 0, 0});
    struct Case
    {
        const char* what;
        std::vector<uint8_t> file;
        int32_t frames, rootKey;
    };
    // An odd chunk is followed by a pad byte; unless it is stepped over, the smpl after 3 data
    // bytes is missed. An smpl claiming 0x7FFFFFF0 bytes is still read as far as the file goes,
    // hence 64. The size 0xFFFFFFF7 plus a pad byte and the 8-byte header is exactly 2^32: a
    // 32-bit position would return to the same chunk forever. The walk has to end there, so the
    // later smpl stays unread.
    for (const Case& c :
         {Case{"a list chunk between fmt and data",
               WavBuilder().pcm(1, 8).chunk("LIST", {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 3, 0, 0, 0, 'a', 'b', 0}).data({1, 2}).build(), 2, 60},
          Case{"odd data with its pad byte, then smpl", WavBuilder().pcm(1, 8).data({1, 2, 3}).chunk("smpl", smpl64).build(), 3, 64},
          Case{"data before fmt", WavBuilder().data({1, 2, 3, 4}).pcm(1, 16).build(), 2, 60},
          Case{"unknown chunks passed over", WavBuilder().chunk("JUNK", std::vector<uint8_t>(7)).chunk("fact", {1, 0, 0, 0}).pcm(1, 8).chunk("PEAK", std::vector<uint8_t>(24)).data({5}).build(), 1, 60},
          Case{"a chunk past the end ends the walk",
               WavBuilder().pcm(1, 8).data({1, 2}).chunkWithSize("smpl", 0x7FFFFFF0, smpl64).build(), 2, 64},
          Case{"a size that wraps 32 bits", WavBuilder().pcm(1, 8).data({1, 2}).chunkWithSize("JUNK", 0xFFFFFFF7u, {}).chunk("smpl", smpl64).build(), 2, 60},
          Case{"a size of 0xFFFFFFFF", WavBuilder().pcm(1, 8).chunkWithSize("data", 0xFFFFFFFFu, {1, 2, 3}, false).build(), 3, 60},
          Case{"a second data chunk replaces the first", WavBuilder().pcm(1, 8).data({1, 2}).data({1, 2, 3, 4, 5}).build(), 5, 60},
          Case{"a cut-off header at the end", [] {
                   // Added after build(), these three bytes are too few for an 8-byte chunk
                   // header; the walk must stop there without an error.
                   std::vector<uint8_t> file = WavBuilder().pcm(1, 8).data({1, 2}).build();
                   file.insert(file.end(), {'s', 'm', 'p'});
                   return file;
               }(), 2, 60}})
    {
        const SharedObjectPtr<SampleWav> sample = newWav();
        const Error result = loadBytes(*sample, c.file);
        ASSERT_TRUE(result.isSuccess()) << c.what << ": " << sample->getRefusal();
        EXPECT_EQ(sample->getFrameCount(), c.frames) << c.what;
        EXPECT_EQ(sample->getRootKey(), c.rootKey) << c.what;
    }
}

TEST(SampleWavRead, ShortChunksReadZerosNotTheNextChunk)
{
    // An smpl of 12 bytes followed by a cue: the smpl's unity note must not come from the cue.
    const std::vector<uint8_t> file = WavBuilder()
                                          .pcm(1, 8)
                                          .chunk("smpl", WavBuilder::words({1, 2, 3}))
                                          .chunk("cue ", WavBuilder::words({1, 0, 0, 0, 0, 0, 0}))
                                          .data({1, 2})
                                          .build();
    const SharedObjectPtr<SampleWav> sample = newWav();
    ASSERT_TRUE(loadBytes(*sample, file).isSuccess());
    // Words 1, 2 and 3 fill the first three fields. The unity note would be the fourth, beyond the
    // chunk's 12 bytes and inside the cue's header, so it counts as 0.
    EXPECT_EQ(sample->getRecords().sampler.manufacturer, 1u);
    EXPECT_EQ(sample->getRecords().sampler.samplePeriod, 3u);
    EXPECT_EQ(sample->getRecords().sampler.unityNote, 0u);
    EXPECT_EQ(sample->getRecords().sampler.size, 12u);
    EXPECT_EQ(sample->getRecords().cue.points.size(), 1u);
}

TEST(SampleWavRead, CountsAreBoundedByTheirChunk)
{
    // Every count claims 0xFFFFFFFF entries, but the bytes present decide. The cue has six words
    // after its count, one point; the playlist three, one segment. The smpl has five after its
    // nine fixed words where a loop takes six, so it yields none: an incomplete entry is dropped,
    // not filled with zeros.
    const std::vector<uint8_t> file =
        WavBuilder()
            .pcm(1, 8)
            .chunk("cue ", WavBuilder::words({0xFFFFFFFFu, 1, 0, 0, 0, 0, 1}))
            .chunk("plst", WavBuilder::words({0xFFFFFFFFu, 1, 2, 3}))
            .chunk("smpl", WavBuilder::words({0, 0, 0, 60, 0, 0, 0, 0xFFFFFFFFu, 0, 0, 0, 0, 1, 0}))
            .data({1, 2, 3})
            .build();
    const SharedObjectPtr<SampleWav> sample = newWav();
    ASSERT_TRUE(loadBytes(*sample, file).isSuccess());
    EXPECT_EQ(sample->getRecords().cue.points.size(), 1u);
    EXPECT_EQ(sample->getRecords().playlist.segments.size(), 1u);
    EXPECT_EQ(sample->getRecords().sampler.loops.size(), 0u) << "24 bytes are missing for the first loop";
    EXPECT_EQ(sample->getRegionCount(), 1);
}

// Lays out an smpl body: nine words with the unity note fourth, the fraction fifth and the loop
// count eighth, then six words a loop, start and end being the third and fourth. The count is
// taken from loops, so it agrees with the entries. fraction is part of a semitone in units of 1 /
// 2^32.
std::vector<uint8_t> samplerChunk(uint32_t unity, uint32_t fraction, std::vector<std::pair<uint32_t, uint32_t>> loops = {})
{
    std::vector<uint8_t> body = WavBuilder::words({0, 0, 0, unity, fraction, 0, 0, static_cast<uint32_t>(loops.size()), 0});
    for (const auto& [start, end] : loops)
        for (const uint32_t word : {0u, 0u, start, end, 0u, 0u})
            WavBuilder::put32(body, word);
    return body;
}

// An acid body of 24 bytes: one word of flags, the 16-bit root note at offset 4 and 18 zeros.
std::vector<uint8_t> acidChunk(uint16_t rootNote)
{
    std::vector<uint8_t> body = WavBuilder::words({0});
    WavBuilder::put16(body, rootNote);
    for (int i = 0; i < 18; ++i)
        body.push_back(0);
    return body;
}

// The detune is the fraction in cents, cut to a whole number: 0xC0000000 / 2^32 * 100 = 75, while
// 0xFFFFFFFF stays at 99. The acid note steps in when the unity note is 0 or beyond MIDI, and the
// smpl's fraction is then dropped as well, which gives detune 0.
TEST(SampleWavRead, RootKeyDetuneAndLoopFromTheSamplerChunk)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> smpl, acid;
        int32_t rootKey, detune;
    };
    for (const Case& c : {Case{"unity 64, half a semitone", samplerChunk(64, 0x80000000u), {}, 64, 50},
                          Case{"three quarters", samplerChunk(59, 0xC0000000u), {}, 59, 75},
                          Case{"the largest fraction", samplerChunk(60, 0xFFFFFFFFu), {}, 60, 99},
                          Case{"unity 0 is none: the acid root note", samplerChunk(0, 0x80000000u), acidChunk(45), 45, 0},
                          Case{"a unity note beyond MIDI is none", samplerChunk(0xFFFFFFFFu, 5), acidChunk(50), 50, 0},
                          Case{"an acid root note beyond MIDI is none", {}, acidChunk(300), 60, 0},
                          Case{"neither", {}, {}, 60, 0}})
    {
        WavBuilder builder;
        builder.pcm(1, 8);
        if (!c.smpl.empty())
            builder.chunk("smpl", c.smpl);
        if (!c.acid.empty())
            builder.chunk("acid", c.acid);
        const SharedObjectPtr<SampleWav> sample = newWav();
        ASSERT_TRUE(loadBytes(*sample, builder.data({1, 2, 3, 4}).build()).isSuccess()) << c.what;
        EXPECT_EQ(sample->getRootKey(), c.rootKey) << c.what;
        EXPECT_EQ(sample->getDetune(), c.detune) << c.what;
    }

    struct LoopCase
    {
        std::vector<std::pair<uint32_t, uint32_t>> loops;
        int32_t start, end;
    };
    // Of two loops the first counts. Positions are held to the last frame, 999, as unsigned
    // numbers: taken as signed, 0xFFFFFFFF would be -1 and fall before the start.
    for (const LoopCase& c : {LoopCase{{{100, 800}, {5, 6}}, 100, 800}, LoopCase{{{100, 5000}}, 100, 999},
                              LoopCase{{{0xFFFFFFFFu, 0x80000000u}}, 999, 999}})
    {
        const SharedObjectPtr<SampleWav> sample = newWav();
        ASSERT_TRUE(loadBytes(*sample, WavBuilder().pcm(1, 8).chunk("smpl", samplerChunk(60, 0, c.loops))
                                           .data(std::vector<uint8_t>(1000, 0x80)).build())
                        .isSuccess());
        EXPECT_EQ(sample->getLoopMode(), Sample::loopInRelease);
        EXPECT_EQ(sample->getLoopStart(), c.start);
        EXPECT_EQ(sample->getLoopEnd(), c.end);
    }
}

// A cue body: the number of points, then six words for each. 0x61746164 spells "data" with the
// lowest byte first, and the frame offset comes last.
std::vector<uint8_t> cueChunk(std::vector<uint32_t> offsets)
{
    std::vector<uint8_t> body = WavBuilder::words({static_cast<uint32_t>(offsets.size())});
    uint32_t identifier = 1;
    // identifier++ runs once a point, because the inner list is built before its six words are
    // walked.
    for (const uint32_t offset : offsets)
        for (const uint32_t word : {identifier++, 0u, 0x61746164u, 0u, 0u, offset})
            WavBuilder::put32(body, word);
    return body;
}

// A region runs from its point to the frame before the next, and the last one to the end of the
// data: 100, 300 and 998 in 1000 frames give 100-299, 300-997 and 998-999. The point at 70000 is
// held to 999, so the region before it ends at 998.
TEST(SampleWavRead, RegionsFromCuePoints)
{
    struct Case
    {
        std::vector<uint32_t> offsets;
        std::vector<std::pair<int32_t, int32_t>> regions;
    };
    for (const Case& c : {Case{{100, 300, 998}, {{100, 299}, {300, 997}, {998, 999}}},
                          Case{{300, 100}, {{100, 299}, {300, 999}}} /* in the order of their positions */,
                          Case{{0}, {{0, 999}}}, Case{{500, 70000}, {{500, 998}, {999, 999}}} /* held to the data */})
    {
        const SharedObjectPtr<SampleWav> sample = newWav();
        ASSERT_TRUE(loadBytes(*sample, WavBuilder().pcm(1, 8).chunk("cue ", cueChunk(c.offsets))
                                           .data(std::vector<uint8_t>(1000, 0x80)).build())
                        .isSuccess());
        std::vector<std::pair<int32_t, int32_t>> regions;
        for (const SampleRegion& region : sample->getRegions())
            regions.emplace_back(region.start, region.end);
        EXPECT_EQ(regions, c.regions);
    }
}

// Loads a file with many chunks and then a bare one into the same sample. Records the second file
// lacks must become empty again, or the old file's values would pass for the new one's.
TEST(SampleWavRead, NothingOfAnEarlierFileStays)
{
    const SharedObjectPtr<SampleWav> sample = newWav();
    ASSERT_TRUE(loadBytes(*sample, WavBuilder()
                                       .pcm(1, 8)
                                       .chunk("smpl", samplerChunk(72, 0x40000000u, {{10, 900}}))
                                       .chunk("inst", {1, 2, 3, 4, 5, 6, 7})
                                       .chunk("labl", {1, 0, 0, 0, ' ', 'k', 'i', 'c', 'k', ' ', 'x', 0})
                                       .chunk("cue ", cueChunk({100, 300, 998}))
                                       .data(std::vector<uint8_t>(1000, 0x80))
                                       .build())
                    .isSuccess());
    EXPECT_EQ(sample->getLoopStart(), 10);
    EXPECT_EQ(sample->getRecords().instrument.highVelocity, 7);
    // The text follows a 4-byte cue identifier. Its leading blank is skipped and it ends at the
    // next one, so the x is dropped.
    EXPECT_EQ(sample->getRecords().label.text, "kick");

    ASSERT_TRUE(loadBytes(*sample, WavBuilder().pcm(1, 8).data(std::vector<uint8_t>(400, 0x80)).build()).isSuccess());
    EXPECT_EQ(sample->getLoopMode(), Sample::loopOff);
    EXPECT_EQ(sample->getLoopStart(), 200);
    EXPECT_EQ(sample->getLoopEnd(), 399);
    EXPECT_TRUE(sample->getRecords().sampler.loops.empty());
    EXPECT_EQ(sample->getRecords().sampler.unityNote, 0u);
    EXPECT_EQ(sample->getRecords().instrument.highVelocity, 0);
    EXPECT_TRUE(sample->getRecords().label.text.empty());
    EXPECT_TRUE(sample->getRecords().cue.points.empty());
    // The regions stay (a file read again keeps its markers), held to the shorter data.
    std::vector<std::pair<int32_t, int32_t>> regions;
    for (const SampleRegion& region : sample->getRegions())
        regions.emplace_back(region.start, region.end);
    // 300-997 is cut at 399. 998-999 lay wholly beyond the new data and shrinks to the last frame
    // instead of disappearing.
    EXPECT_EQ(regions, (std::vector<std::pair<int32_t, int32_t>>{{100, 299}, {300, 399}, {399, 399}}));
}

TEST(SampleWavRead, FromAFile)
{
    test::TestFolder folder;
    const std::string path = folder.str() + "/a.wav";
    const std::vector<uint8_t> bytes = fromHex(test::python24);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // load() opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const SharedObjectPtr<SampleWav> sample = newWav();
    EXPECT_TRUE(sample->load(File(path), true).isSuccess());
    EXPECT_EQ(sample->getFrameCount(), 3);

    const Error missing = sample->load(File(folder.str() + "/b.wav"), true);
    EXPECT_EQ(missing.getCode(), "EIFL");
    EXPECT_EQ(missing.getMessage(), "Failed to import file " + folder.str() + "/b.wav");
    EXPECT_EQ(sample->load(File(folder.str()), true).getCode(), "EIFL") << "a folder";

    // A pipe under a sample's name is refused at once instead of blocking the reader.
    const std::string pipe = folder.str() + "/pipe.wav";
    // Opening a FIFO for reading normally waits for a writer, and none comes here. A load() that
    // waited would hang inside its call; the time limit below only catches one that returns late.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(sample->load(File(pipe), true).getCode(), "EIFL");
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    EXPECT_EQ(sample->getFrameCount(), 3);
}

TEST(SampleWavRead, FileTypes)
{
    const SampleWav sample(nullptr);
    // Compared as one string, so the order of the patterns and the last semicolon count. The
    // extension itself is matched without regard to case.
    EXPECT_EQ(sample.getFileFilter(), "*.aif;*.aifc;*.aiff;*.au;*.snd;*.wav;*.wav;");
    EXPECT_TRUE(sample.isSupportedFile(File("x.Wav")));
    EXPECT_FALSE(sample.isSupportedFile(File("x.txt")));
}

} // namespace
