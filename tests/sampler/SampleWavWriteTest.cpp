/*
 * Checks the files SampleWav writes, both byte by byte and by reading them again. wavOf() turns
 * float values into a sample, toBytes() or save() produces the file, dataOf() cuts out the data
 * chunk, and a second, fresh SampleWav reads the result back. Some things are meant to come back
 * in another form: channels as their mean, a negative detune as a lower key with a positive one,
 * and regions as one more than were set. The records are looked at after toBytes(), since they are
 * expected to describe the file just made.
 */
#include "sampler/SampleWav.h"

#include "foundation/File.h"
#include "tests/sampler/WavFixtures.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

namespace
{

using namespace zevo;
using test::fromHex;
using test::loadBytes;
using test::toHex;
using test::valuesOf;

// A sample of the values (interleaved unless told otherwise), as a WAV sample to write.
SharedObjectPtr<SampleWav> wavOf(std::vector<float> values, int32_t channels, int32_t bitDepth,
                                 int32_t layout = SampleDescriptor::layoutInterleaved, int32_t rate = 44100)
{
    // The descriptor points into values, and both values and the local Sample end with this
    // function, so the returned object must not depend on either. The number of values has to be a
    // multiple of channels, or the division drops the rest.
    SampleDescriptor descriptor;
    descriptor.layout = layout;
    descriptor.channels = channels;
    descriptor.frames = static_cast<int32_t>(values.size()) / channels;
    descriptor.bitDepth = bitDepth;
    descriptor.sampleRate = rate;
    descriptor.data = values.data();
    const Sample sample(nullptr, descriptor);
    return SharedObjectPtr<SampleWav>(new SampleWav(sample));
}

std::vector<uint8_t> readFile(const std::string& path)
{
    // A file that can't be opened gives an empty vector, which then fails the comparison with the
    // expected bytes.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The data chunk's bytes of a file the writer made (its "fmt " is always 16 bytes).
std::vector<uint8_t> dataOf(const std::vector<uint8_t>& file)
{
    // The data starts at 12 + 8 + 16 + 8 = 44, with its size in the 4 bytes before. Each byte is
    // widened first, since shifting a promoted int by 24 could overflow. The size leaves out a pad
    // byte, and so does the result.
    const uint32_t size = uint32_t{file[40]} | uint32_t{file[41]} << 8 | uint32_t{file[42]} << 16 | uint32_t{file[43]} << 24;
    return std::vector<uint8_t>(file.begin() + 44, file.begin() + 44 + size);
}

TEST(SampleWavWrite, TheGoldenFile)
{
    const SharedObjectPtr<SampleWav> sample = wavOf({0.0f, 0.5f, -0.5f, -1.0f}, 1, 16);
    // Compared as hex text, so that a failure prints readable bytes.
    EXPECT_EQ(toHex(sample->toBytes()), toHex(fromHex(test::goldenWav)));

    // Files the framework wrote before, with the instrument chunk's size 8, read the same.
    for (const std::string_view hex : {test::goldenWav, test::goldenWavOfOld})
    {
        const SharedObjectPtr<SampleWav> read(new SampleWav(nullptr));
        ASSERT_TRUE(loadBytes(*read, fromHex(hex)).isSuccess()) << read->getRefusal();
        EXPECT_EQ(valuesOf(*read), (std::vector<float>{0.0f, 0.5f, -0.5f, -1.0f}));
        EXPECT_EQ(read->getSampleRate(), 44100);
        EXPECT_EQ(read->getBitDepth(), 16);
        EXPECT_EQ(read->getRootKey(), 60);
        EXPECT_EQ(read->getDetune(), 0);
        EXPECT_EQ(read->getLoopMode(), Sample::loopOff);
        EXPECT_EQ(read->getRegionCount(), 0);
        // Read and written again, the old file comes out in today's form.
        EXPECT_EQ(toHex(read->toBytes()), toHex(fromHex(test::goldenWav)));
    }
}

// Integers are the value times 2^(bits - 1), with 128 added for 8 bits: 0.25 * 128 + 128 = 0xA0.
// At 16 bits -1e-6 scales to about -0.03 and is stored as -1, so the rounding goes down and not to
// the nearest step. Not-a-number becomes silence, which is 0x80 in 8 bits. Depths other than 8, 16
// and 24, here 32, 0 and 12, are written as 32-bit floats.
TEST(SampleWavWrite, ValueConversions)
{
    struct Case
    {
        int32_t bitDepth;
        float value;
        std::vector<uint8_t> bytes;
    };
    for (const Case& c : {Case{16, 0.5f, {0x00, 0x40}}, Case{16, -0.5f, {0x00, 0xC0}}, Case{16, -1.0f, {0x00, 0x80}},
                          Case{8, 0.0f, {0x80}}, Case{8, 0.5f, {0xC0}}, Case{8, 0.25f, {0xA0}}, Case{8, -1.0f, {0x00}},
                          Case{24, 0.5f, {0x00, 0x00, 0x40}}, Case{16, -1e-6f, {0xFF, 0xFF}} /* truncated */,
                          // Full scale and beyond saturate instead of wrapping to the other end.
                          Case{16, 1.0f, {0xFF, 0x7F}}, Case{16, 2.0f, {0xFF, 0x7F}}, Case{16, -2.0f, {0x00, 0x80}},
                          Case{8, 1.0f, {0xFF}}, Case{24, 1.0f, {0xFF, 0xFF, 0x7F}},
                          Case{16, INFINITY, {0xFF, 0x7F}}, Case{16, std::nanf(""), {0x00, 0x00}},
                          Case{8, std::nanf(""), {0x80}},
                          // Floats are stored as they are.
                          Case{32, 1.5f, {0x00, 0x00, 0xC0, 0x3F}}, Case{0, -0.25f, {0x00, 0x00, 0x80, 0xBE}},
                          Case{12, 0.5f, {0x00, 0x00, 0x00, 0x3F}}})
    {
        const SharedObjectPtr<SampleWav> sample = wavOf({c.value}, 1, c.bitDepth);
        const std::vector<uint8_t> file = sample->toBytes();
        EXPECT_EQ(toHex(dataOf(file)), toHex(c.bytes)) << c.bitDepth << " bits, " << c.value;
        const WavFormat& format = sample->getRecords().format;
        // Four bytes a value mean float here, as none of the cases expects a 32-bit integer to be
        // written.
        EXPECT_EQ(format.formatTag, c.bytes.size() == 4 ? WavFormat::tagFloat : WavFormat::tagPcm);
        EXPECT_EQ(format.bitsPerSample, 8 * c.bytes.size());
    }
}

// Normalising multiplies by 4 and gives 1.0, -0.5 and 0. The peak scales to 32768, one more than
// 16 bits can hold; it must become 0x7FFF, as wrapping to 0x8000 would turn it into the opposite
// peak.
TEST(SampleWavWrite, ANormalisedPeakStaysAPeak)
{
    const SharedObjectPtr<SampleWav> sample = wavOf({0.25f, -0.125f, 0.0f}, 1, 16);
    sample->normalize();
    const std::vector<uint8_t> data = dataOf(sample->toBytes());
    EXPECT_EQ(toHex(data), "ff7f00c00000");
}

// The fraction is rounded up, so that reading it back (which truncates, as it always did) gives the
// same cents: truncating both ways would lose a cent on every save.
TEST(SampleWavWrite, DetuneAsUnityNoteAndFraction)
{
    // Key and detune are joined into one pitch and split again, so that the fraction is never
    // negative: 60 with -25 cents is 59.75, hence unity 59 and 0.75 * 2^32 = 0xC0000000. Reading
    // gives 59 and 75, the same pitch in other numbers, which is why the expected read values have
    // their own fields. For 1 cent, 2^32 / 100 = 42949672.96 is stored as 42949673; with 42949672
    // the reader would arrive at 0 cents.
    struct Case
    {
        int32_t rootKey, detune;
        uint32_t unity, fraction;
        int32_t readRootKey, readDetune;
    };
    for (const Case& c : {Case{60, -25, 59, 0xC0000000u, 59, 75}, Case{60, 0, 60, 0, 60, 0},
                          Case{60, 50, 60, 0x80000000u, 60, 50}, Case{60, 99, 60, 4252017624u, 60, 99},
                          Case{60, -100, 59, 0, 59, 0}, Case{60, 150, 61, 0x80000000u, 61, 50},
                          Case{60, -150, 58, 0x80000000u, 58, 50}, Case{60, -1, 59, 4252017624u, 59, 99}, Case{60, 1, 60, 42949673u, 60, 1}})
    {
        const SharedObjectPtr<SampleWav> sample = wavOf({0.0f, 0.5f}, 1, 16);
        sample->setRootKey(c.rootKey);
        sample->setDetune(c.detune);
        const std::vector<uint8_t> file = sample->toBytes();
        EXPECT_EQ(sample->getRecords().sampler.unityNote, c.unity) << c.detune;
        EXPECT_EQ(sample->getRecords().sampler.pitchFraction, c.fraction) << c.detune;
        const SharedObjectPtr<SampleWav> read(new SampleWav(nullptr));
        ASSERT_TRUE(loadBytes(*read, file).isSuccess());
        EXPECT_EQ(read->getRootKey(), c.readRootKey) << c.detune;
        EXPECT_EQ(read->getDetune(), c.readDetune) << c.detune;
    }
}

// The writer stores the start of each region and then the end of the last: 100, 300, 998. The
// reader starts a region at every point, so two regions return as three, and the second now ends
// at 997, just before the added point.
TEST(SampleWavWrite, RegionsBecomeOneCuePointMoreAndReadBackAsRegions)
{
    std::vector<float> values(1000, 0.25f);
    const SharedObjectPtr<SampleWav> sample = wavOf(values, 1, 16);
    sample->setRegions({SampleRegion(100, 299), SampleRegion(300, 998)});
    const std::vector<uint8_t> file = sample->toBytes();
    const WavCue& cue = sample->getRecords().cue;
    ASSERT_EQ(cue.points.size(), 3u);
    EXPECT_EQ(cue.points[0].sampleOffset, 100u);
    EXPECT_EQ(cue.points[1].sampleOffset, 300u);
    EXPECT_EQ(cue.points[2].sampleOffset, 998u);
    // The point count takes 4 bytes and each point 24, so 4 + 72 = 76.
    EXPECT_EQ(cue.size, 4u + 3 * 24);

    const SharedObjectPtr<SampleWav> read(new SampleWav(nullptr));
    ASSERT_TRUE(loadBytes(*read, file).isSuccess());
    ASSERT_EQ(read->getRegionCount(), 3);
    EXPECT_EQ(read->getRegion(0).start, 100);
    EXPECT_EQ(read->getRegion(0).end, 299);
    EXPECT_EQ(read->getRegion(1).end, 997);
    EXPECT_EQ(read->getRegion(2).start, 998);
    EXPECT_EQ(read->getRegion(2).end, 999);
}

// The value a file of that many bits stores for x, as a float.
float quantized(float x, int32_t bitDepth)
{
    // Thirty-two bits are stored as floats and need no rounding. Otherwise the result lies exactly
    // on a step of the file, which lets the round trip compare without a tolerance. The upper
    // limit is scale - 1: at 16 bits 0.99999 rounds to 32768 and is held to 32767.
    if (bitDepth == 32)
        return x;
    const double scale = std::ldexp(1.0, bitDepth - 1);
    return static_cast<float>(std::clamp(std::round(x * scale), -scale, scale - 1) / scale);
}

// The file's values of one channel, decoded apart from the reader.
float storedValue(const std::vector<uint8_t>& data, int32_t bitDepth, size_t index)
{
    // index counts single values, not frames: channel c of frame k is at k * channels + c.
    const size_t n = static_cast<size_t>(bitDepth / 8);
    const uint8_t* p = data.data() + index * n;
    switch (bitDepth)
    {
    case 8:
        return (p[0] - 128) / 128.0f;
    case 16:
        return static_cast<int16_t>(p[0] | p[1] << 8) / 32768.0f;
    case 24:
        // The three bytes go into the top of a 32-bit word, so that shifting back by 8 carries the
        // sign down: 00 00 80 becomes 0x80000000, then -8388608, which is -1.0.
        return static_cast<float>(static_cast<int32_t>(uint32_t{p[0]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 24) >> 8) /
               8388608.0f;
    default:
        return std::bit_cast<float>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
    }
}

// Runs 4 widths, 3 channel counts and 2 layouts through save() and load(). The fixed seed gives
// the same values on every run with the same library, so a failure can be repeated.
TEST(SampleWavWrite, RoundTripsOfEveryWidthAndChannelCount)
{
    test::TestFolder folder;
    std::mt19937 random(17);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (const int32_t bitDepth : {8, 16, 24, 32})
        for (const int32_t channels : {1, 2, 6})
            for (const int32_t layout : {SampleDescriptor::layoutInterleaved, SampleDescriptor::layoutPlanar})
            {
                const std::string what = std::to_string(bitDepth) + " bits, " + std::to_string(channels) +
                                         " channels, layout " + std::to_string(layout);
                const int32_t frames = 1500;
                std::vector<float> values(static_cast<size_t>(frames * channels));
                for (float& value : values)
                    value = quantized(uniform(random), bitDepth);
                // Makes sure the lowest value of every width occurs, which has no positive
                // counterpart in the integer formats.
                values[0] = -1.0f;
                const SharedObjectPtr<SampleWav> written = wavOf(values, channels, bitDepth, layout, 48000);
                written->setLoop(Sample::loopInRelease, 200, 1300);
                written->setRegions({SampleRegion(10, 599), SampleRegion(600, 1200)});
                written->setRootKey(64);
                written->setDetune(-30);
                WavInstrument instrument;
                instrument.unshiftedNote = 64;
                // Above 0x7F, so the byte has to come back unchanged and not as a negative number.
                instrument.fineTune = 0xF6;
                instrument.gain = 3;
                instrument.lowNote = 50;
                instrument.highNote = 70;
                instrument.lowVelocity = 1;
                instrument.highVelocity = 127;
                written->setInstrument(instrument);

                const File file(folder.str() + "/round trip.wav");
                ASSERT_TRUE(written->save(file).isSuccess()) << what;
                const std::vector<uint8_t> bytes = readFile(file.path());
                // The sample is written twice here, once by save() and once by toBytes(); writing
                // must not alter what the next call produces.
                EXPECT_EQ(bytes, written->toBytes()) << what;

                // Every channel's values, as the file holds them, frame by frame.
                const std::vector<uint8_t> data = dataOf(bytes);
                ASSERT_EQ(data.size(), static_cast<size_t>(frames * channels * (bitDepth / 8))) << what;
                for (int32_t k = 0; k < frames; k += 7)
                    for (int32_t c = 0; c < channels; ++c)
                    {
                        // The file is interleaved whatever the layout in memory. Planar data keeps
                        // each channel in one run, so channel 1 of frame 7 comes from 1 * 1500 + 7
                        // = 1507.
                        const size_t from = layout == SampleDescriptor::layoutPlanar
                                                ? static_cast<size_t>(c * frames + k)
                                                : static_cast<size_t>(k * channels + c);
                        ASSERT_EQ(storedValue(data, bitDepth, static_cast<size_t>(k * channels + c)), values[from])
                            << what << " frame " << k << " channel " << c;
                    }

                const SharedObjectPtr<SampleWav> read(new SampleWav(nullptr));
                ASSERT_TRUE(read->load(file, true).isSuccess()) << what << ": " << read->getRefusal();
                ASSERT_EQ(read->getFrameCount(), frames) << what;
                EXPECT_EQ(read->getChannels(), 1) << what;
                for (int32_t k = 0; k < frames; ++k)
                {
                    // Each value is divided before it is added, channel by channel. With 6
                    // channels the division isn't exact, and summing first could differ from the
                    // reader in the last bit, which ASSERT_EQ would report.
                    float mean = 0.0f;
                    for (int32_t c = 0; c < channels; ++c)
                        mean += storedValue(data, bitDepth, static_cast<size_t>(k * channels + c)) /
                                (channels == 1 ? 1.0f : static_cast<float>(channels));
                    ASSERT_EQ(read->getData()[k], mean) << what << " frame " << k;
                }
                EXPECT_EQ(read->getBitDepth(), bitDepth) << what;
                EXPECT_EQ(read->getSampleRate(), 48000) << what;
                EXPECT_EQ(read->getRecords().format.channels, channels) << what;
                EXPECT_EQ(read->getLoop().mode, Sample::loopInRelease) << what;
                EXPECT_EQ(read->getLoop().start, 200) << what;
                EXPECT_EQ(read->getLoop().end, 1300) << what;
                // 64 with -30 cents is 63.70, so it reads back as key 63 and detune 70.
                EXPECT_EQ(read->getRootKey(), 63) << what;
                EXPECT_EQ(read->getDetune(), 70) << what;
                // The cue points are 10, 600 and 1200, which read back as 10-599, 600-1199 and
                // 1200 to the end.
                ASSERT_EQ(read->getRegionCount(), 3) << what;
                EXPECT_EQ(read->getRegion(0).start, 10) << what;
                EXPECT_EQ(read->getRegion(1).end, 1199) << what;
                EXPECT_EQ(read->getRegion(2).start, 1200) << what;
                const WavInstrument& back = read->getRecords().instrument;
                EXPECT_EQ(back.size, 7u) << what;
                EXPECT_EQ(back.fineTune, 0xF6) << what;
                EXPECT_EQ(back.lowNote, 50) << what;
                EXPECT_EQ(back.highVelocity, 127) << what;
            }
}

TEST(SampleWavWrite, OddDataGetsItsPadByte)
{
    const SharedObjectPtr<SampleWav> sample = wavOf({0.0f, 0.5f, -0.5f}, 1, 8);
    const std::vector<uint8_t> file = sample->toBytes();
    // From offset 36: "data", the size 3, the bytes 80 c0 40, one zero as padding and then "smpl".
    // The size leaves the pad byte out, yet the next chunk starts on an even offset.
    EXPECT_EQ(toHex(std::vector<uint8_t>(file.begin() + 36, file.begin() + 52)), "6461746103000000" "80c04000" "736d706c");
    const SharedObjectPtr<SampleWav> read(new SampleWav(nullptr));
    ASSERT_TRUE(loadBytes(*read, file).isSuccess());
    EXPECT_EQ(valuesOf(*read), (std::vector<float>{0.0f, 0.5f, -0.5f}));
    EXPECT_EQ(file.size() % 2, 0u);
    // The RIFF size covers everything after its own first 8 bytes, pad byte included. Its two low
    // bytes are enough for a file this small.
    EXPECT_EQ(file.size() - 8, uint32_t{file[4]} | uint32_t{file[5]} << 8);
}

TEST(SampleWavWrite, SavingFailsCleanly)
{
    test::TestFolder folder;
    const SharedObjectPtr<SampleWav> empty(new SampleWav(nullptr));
    // A sample with nothing loaded can't be saved, and the attempt must not leave an empty file
    // behind.
    const Error noChannels = empty->save(File(folder.str() + "/empty.wav"));
    EXPECT_EQ(noChannels.getCode(), "EXFL");
    EXPECT_EQ(noChannels.getMessage(), "Failed to export file");
    EXPECT_TRUE(noChannels.getLocation().empty());
    EXPECT_FALSE(std::filesystem::exists(folder.str() + "/empty.wav"));

    const SharedObjectPtr<SampleWav> sample = wavOf({0.5f, -0.5f}, 1, 16);
    // The folder "missing" doesn't exist, and save() is expected to fail rather than create it.
    EXPECT_EQ(sample->save(File(folder.str() + "/missing/a.wav")).getCode(), "EXFL");

    // An existing file is replaced whole, and nothing else is left in the folder.
    const std::string path = folder.str() + "/a.wav";
    std::ofstream(path) << "an older file, longer than the new one will be, to show it is replaced whole .....";
    ASSERT_TRUE(sample->save(File(path)).isSuccess());
    EXPECT_EQ(readFile(path), sample->toBytes());
    // A single entry shows that no temporary file remains, and also that the two failed saves
    // above left neither a file nor a folder.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.str()))
        ++files;
    EXPECT_EQ(files, 1u);
}

} // namespace
