// A mutation loop over the WAV and pack readers: bytes flipped, set to edge values, inserted, removed
// and cut off, from every fixture. Under the sanitizers it shows that no input crashes, leaks or reads
// outside its buffer; whatever reads must also hold together and write out again.
//
// The loop is bounded and seeded for CI. To run it longer, or from another seed:
//   ZEVO_FUZZ_ITERATIONS=2000000 ZEVO_FUZZ_SEED=7 build/sanitize/tests/sampler/sampler_tests
//       --gtest_filter='ReaderFuzz.*'

#include "sampler/SamplePack.h"

#include "tests/sampler/WavFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <random>

namespace
{

using namespace zevo;
using test::fromHex;

// A variable that is unset or empty gives the fallback. Text that does not start with a number
// reads as 0, not as the fallback.
uint64_t setting(const char* name, uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// Makes damaged copies of valid input. Every choice draws from the one random engine, so a seed
// repeats the same inputs only while the number and order of the draws stay the same: adding a
// draw anywhere changes all inputs after it.
class Mutator
{
public:
    explicit Mutator(uint64_t seed) : random_(seed) {}

    std::vector<uint8_t> mutate(std::vector<uint8_t> bytes)
    {
        // One to four changes, so that many inputs stay close enough to the original to get past
        // the first checks of the reader.
        const int steps = 1 + static_cast<int>(below(4));
        for (int i = 0; i < steps; ++i)
            step(bytes);
        return bytes;
    }

    // The zero case is handled apart because n - 1 would wrap to the largest size_t.
    size_t below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

private:
    void step(std::vector<uint8_t>& bytes)
    {
        static constexpr uint32_t words[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0xFFFF, 0x7FFFFFFF, 0x80000000u,
                                             0xFFFFFFF7u, 0xFFFFFFFFu, 0xFFFE, 3, 24, 36};
        // The position may equal the size, which lets an insertion append and also works for an
        // empty buffer. The cases that touch an existing byte must therefore check it first.
        const size_t at = below(bytes.size() + 1);
        switch (below(6))
        {
        case 0:
            if (at < bytes.size())
                bytes[at] ^= static_cast<uint8_t>(1u << below(8));
            break;
        case 1:
            // Only the low byte of the chosen word is used: 0x7FFFFFFF gives 0xFF and 0x80000000
            // gives 0.
            if (at < bytes.size())
                bytes[at] = static_cast<uint8_t>(words[below(std::size(words))]);
            break;
        case 2: // a whole little-endian field
            for (int b = 0; b < 4 && at + static_cast<size_t>(b) < bytes.size(); ++b)
                bytes[at + static_cast<size_t>(b)] = static_cast<uint8_t>(words[below(std::size(words))] >> (8 * b));
            break;
        case 3:
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(below(256)));
            break;
        case 4:
            if (at < bytes.size())
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        default:
            // Cuts the input off at the position; at 0 nothing is left, and at the full size
            // nothing changes.
            bytes.resize(at);
            break;
        }
    }

    std::mt19937_64 random_;
};

// What a sample that read must hold to.
void expectWhole(SampleWav& sample, const std::vector<uint8_t>& input)
{
    // A failed ASSERT leaves only this function, so the loops that call it look at HasFailure
    // afterwards to stop.
    const int32_t frames = sample.getFrameCount();
    ASSERT_EQ(sample.getChannels(), 1);
    ASSERT_GT(frames, 0);
    ASSERT_NE(sample.getData(), nullptr);
    // A frame takes at least one byte of the file, so a count above the input's size would mean
    // frames that were never there.
    ASSERT_LE(static_cast<size_t>(frames), input.size());
    // One frame past the last must repeat the first. The bits are compared because float data may
    // hold a NaN, which is not equal even to itself.
    EXPECT_EQ(std::bit_cast<uint32_t>(sample.getData()[frames]), std::bit_cast<uint32_t>(sample.getData()[0]));
    EXPECT_EQ(sample.getEnd(), frames - 1);
    if (sample.getLoopMode() != Sample::loopOff)
    {
        // The bounds are asked for only while the loop is on.
        EXPECT_GE(sample.getLoopStart(), 0);
        EXPECT_LE(sample.getLoopEnd(), frames - 1);
    }
    for (const SampleRegion& region : sample.getRegions())
    {
        EXPECT_GE(region.start, 0);
        EXPECT_LE(region.start, frames - 1);
    }
    // Whatever reads writes out, and reads back with the same frames.
    const std::vector<uint8_t> written = sample.toBytes();
    // Only the frame count is compared after the second load, not the values.
    SampleWav again(nullptr);
    ASSERT_TRUE(test::loadBytes(again, written).isSuccess()) << again.getRefusal();
    EXPECT_EQ(again.getFrameCount(), frames);
}

std::vector<std::vector<uint8_t>> wavSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string_view hex :
         {test::goldenWav, test::goldenWavOfOld, test::pythonUnsigned8, test::stereo16, test::python24, test::python32,
          test::sox24, test::sox32, test::soxFloat32, test::soxFloat64, test::soxMuLaw, test::soxPipe, test::oneFrameWav})
        seeds.push_back(fromHex(hex));
    // A file with every chunk the reader keeps.
    std::vector<float> values = {0.5f, -0.25f, 0.125f, 1.0f, -1.0f, 0.0f};
    SampleDescriptor descriptor;
    descriptor.layout = SampleDescriptor::layoutInterleaved;
    descriptor.channels = 2;
    descriptor.frames = 3;
    descriptor.bitDepth = 24;
    descriptor.data = values.data();
    SampleWav full(Sample(nullptr, descriptor));
    full.setLoop(Sample::loopInRelease, 0, 2);
    full.setRegions({SampleRegion(0, 1), SampleRegion(1, 2)});
    std::vector<uint8_t> bytes = full.toBytes();
    // The chunk lengths include odd ones, 7 and 23, and an empty chunk.
    const std::vector<uint8_t> extra = test::WavBuilder()
                                           .chunk("acid", std::vector<uint8_t>(24, 1))
                                           .chunk("plst", test::WavBuilder::words({1, 1, 2, 3}))
                                           .chunk("labl", {1, 0, 0, 0, 'a', 0})
                                           .chunk("note", {1, 0, 0, 0, ' ', 'b', 0})
                                           .chunk("ltxt", std::vector<uint8_t>(23, 'c'))
                                           .chunk("strc", {})
                                           .build();
    // The first 12 bytes are the builder's own RIFF header (RIFF, size, WAVE). They are left out
    // so that the chunks join the file already in bytes.
    bytes.insert(bytes.end(), extra.begin() + 12, extra.end());
    // The RIFF size counts what follows its own field, hence the 8 bytes less. It has to be set
    // again after the chunks are added, or it would end the file before them.
    const uint32_t riff = static_cast<uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i)
        bytes[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(riff >> (8 * i));
    seeds.push_back(bytes);
    return seeds;
}

TEST(ReaderFuzz, WavReader)
{
    const uint64_t iterations = setting("ZEVO_FUZZ_ITERATIONS", 20000);
    Mutator mutator(setting("ZEVO_FUZZ_SEED", 1));
    const std::vector<std::vector<uint8_t>> seeds = wavSeeds();
    uint64_t read = 0;
    for (uint64_t i = 0; i < iterations; ++i)
    {
        const std::vector<uint8_t> input = mutator.mutate(seeds[mutator.below(seeds.size())]);
        // A buffer of exactly the input's size, so the sanitizer sees a read past it.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[input.size() + (input.empty() ? 1 : 0)]);
        std::copy(input.begin(), input.end(), exact.get());
        // Each input is also loaded without its data, a path that must survive the same damage. A
        // refusal is a fine result in both cases; only a load with data is counted and examined.
        for (const bool withData : {true, false})
        {
            SampleWav sample(nullptr);
            // The stream gets the input's true size, which is 0 for an empty input even though one
            // byte is allocated for it.
            MemoryInputStream in(exact.get(), input.size());
            if (sample.load(in, withData).isSuccess() && withData)
            {
                ++read;
                expectWhole(sample, input);
            }
            // Stops at the first bad input and prints it as hex, the form fromHex takes, so it can
            // be turned into a fixture.
            if (::testing::Test::HasFailure())
                FAIL() << "input " << i << ": " << test::toHex(input);
        }
    }
    // The mutations must leave a good part readable, or the loop tests little beyond the refusals.
    EXPECT_GT(read, iterations / 10);
}

TEST(ReaderFuzz, PackReader)
{
    const uint64_t iterations = setting("ZEVO_FUZZ_ITERATIONS", 20000);
    // One more than the WAV test's seed, so the two tests do not draw the same random sequence.
    Mutator mutator(setting("ZEVO_FUZZ_SEED", 1) + 1);
    // The pack is built by hand: a name ending in 0, then for each entry the word "sample" with
    // its 0, a 32-bit image size and a whole WAV image. A lone 0 stands where the next entry's
    // word would start.
    std::vector<uint8_t> pack = {'K', 'e', 'l', 't', 'o', '.', 'p', 'a', 'c', 'k', 0};
    for (const std::string_view hex : {test::oneFrameWav, test::stereo16, test::sox24})
    {
        const std::vector<uint8_t> image = fromHex(hex);
        pack.insert(pack.end(), {'s', 'a', 'm', 'p', 'l', 'e', 0});
        test::WavBuilder::put32(pack, static_cast<uint32_t>(image.size()));
        pack.insert(pack.end(), image.begin(), image.end());
    }
    pack.push_back(0);

    for (uint64_t i = 0; i < iterations; ++i)
    {
        const std::vector<uint8_t> input = mutator.mutate(pack);
        std::unique_ptr<uint8_t[]> exact(new uint8_t[input.size() + (input.empty() ? 1 : 0)]);
        std::copy(input.begin(), input.end(), exact.get());
        MemoryInputStream in(exact.get(), input.size());
        const std::vector<SamplePackEntry> entries = readSamplePack(in, nullptr, "fuzz.pack");
        // A pack that yields no entries passes, and no minimum number of readable packs is asked
        // for. The frame count is held here against the size of the whole pack, a looser bound
        // than for a single WAV.
        for (const SamplePackEntry& entry : entries)
            expectWhole(*entry.sample, input);
        if (::testing::Test::HasFailure())
            FAIL() << "input " << i << ": " << test::toHex(input);
    }
}

} // namespace
