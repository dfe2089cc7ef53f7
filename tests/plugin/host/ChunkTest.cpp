/*
 * Saves and restores the state of one stereo real-time instance through the host's chunk calls and
 * checks the bytes, the gain and the change count that result. A chunk here is a 56-byte header
 * followed by the state as text, with little-endian numbers: the size at 0, the version at 4, the
 * product code at 12. The size is asked before the bytes, because the buffer is made from it. The
 * refusal tests alter copies of a genuine chunk, so that a refusal can be put down to the altered
 * part.
 */
#include "plugin/host/PTProcess.h"

#include "documents/ParameterValue.h"
#include "foundation/FourCC.h"
#include "foundation/Message.h"
#include "platform/Dialogs.h"
#include "tests/plugin/host/BindingFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;
using platform::EffectFormat;
using platform::stemFormatStereo;

constexpr uint32_t totl = fourCC("totl");

class ChunkTest : public BindingTest
{
protected:
    ChunkTest() : process(makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo)) {}

    std::vector<uint8_t> save() { return save(*process); }
    static std::vector<uint8_t> save(platform::HostedProcess& from)
    {
        int32_t size = 0;
        from.getChunkSize(totl, size);
        std::vector<uint8_t> chunk(static_cast<size_t>(size));
        from.getChunk(totl, chunk.data(), size);
        return chunk;
    }
    int32_t changes()
    {
        int32_t count = 0;
        process->getChangeCount(count);
        return count;
    }
    float gain() { return parameter(*process, "Gain").getFloatValue(); }
    void setGain(float value) { parameter(*process, "Gain").setFloatValue(value, ParameterMessage::originHost); }

    std::unique_ptr<platform::HostedProcess> process;
};

TEST_F(ChunkTest, OneChunkOfTypeTotlAndItsName)
{
    int32_t count = 0;
    process->getChunkCount(count);
    EXPECT_EQ(count, 1);
    // Chunk indices count from 1, so 0 and 2 lie just outside the one chunk. The preset 0xABCD
    // shows that a wrong index leaves the type unwritten.
    for (int32_t index : {0, 2})
    {
        uint32_t type = 0xABCD;
        process->getChunkType(index, type);
        EXPECT_EQ(type, 0xABCDu) << index;
    }
    uint32_t type = 0;
    process->getChunkType(1, type);
    EXPECT_EQ(type, totl);
    std::array<uint8_t, 32> name{};
    process->getChunkName(totl, name);
    // The name is a length byte followed by its characters: 27 at index 0, the text at 1 to 27.
    EXPECT_EQ(name[0], 27);
    EXPECT_EQ(std::string(name.begin() + 1, name.begin() + 28), "Kelto Vantrel Limiter State");
    std::array<uint8_t, 32> other{};
    process->getChunkName(fourCC("abcd"), other);
    EXPECT_EQ(other[0], 0);
}

TEST_F(ChunkTest, ARoundTripRestoresTheStateAndCountsAChange)
{
    setGain(-4.5f);
    const std::vector<uint8_t> chunk = save();
    ASSERT_GT(chunk.size(), 56u);
    EXPECT_EQ(std::string(chunk.begin() + 56, chunk.begin() + 62), "<dict>");
    // Moves away from the saved -4.5, so that finding it again proves the restore.
    setGain(3.0f);
    const int32_t before = changes();
    process->setChunk(totl, chunk.data(), int32_t(chunk.size()));
    EXPECT_EQ(gain(), -4.5f);
    EXPECT_GT(changes(), before);
    EXPECT_EQ(save(), chunk);

    // Into a fresh instance, and saved from there again: byte for byte the same.
    auto fresh = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    fresh->setChunk(totl, chunk.data(), int32_t(chunk.size()));
    EXPECT_EQ(save(*fresh), chunk);
}

TEST_F(ChunkTest, CompareSaysWhetherTheStateIsTheChunks)
{
    const std::vector<uint8_t> chunk = save();
    // Starts as the opposite of the expected answer, so a compare that wrote nothing would fail
    // here; the second compare starts from true for the same reason.
    bool equal = false;
    process->compareChunk(chunk.data(), int32_t(chunk.size()), equal);
    EXPECT_TRUE(equal);
    setGain(5.0f);
    process->compareChunk(chunk.data(), int32_t(chunk.size()), equal);
    EXPECT_FALSE(equal);
}

TEST_F(ChunkTest, ChunksOfAnotherKindOrShapeChangeNothing)
{
    setGain(2.0f);
    const std::vector<uint8_t> good = save();
    setGain(-2.0f);
    const std::vector<uint8_t> current = save();
    const int32_t before = changes();
    // Copies the good chunk and overwrites four bytes at the offset, lowest byte first: with(0,
    // 55) makes the size field 37 00 00 00 in hex.
    auto with = [&](size_t offset, uint32_t value) {
        std::vector<uint8_t> chunk = good;
        for (int i = 0; i < 4; ++i)
            chunk[offset + size_t(i)] = uint8_t(value >> (8 * i));
        return chunk;
    };
    const std::vector<std::vector<uint8_t>> refused = {
        with(4, 2),                          // version 2
        with(12, fourCC("RQ48")),            // another product
        with(0, 0),                          // size 0
        with(0, 55),                         // below its header
        with(0, uint32_t(good.size() + 1)),  // beyond its buffer
        with(0, 0x80000000u),                // negative
    };
    for (const std::vector<uint8_t>& chunk : refused)
    {
        process->setChunk(totl, chunk.data(), int32_t(chunk.size()));
        // A refused compare must not write its answer. One call could not tell "wrote true" from
        // "left alone", so the same chunk is compared twice from opposite presets.
        bool equal = true;
        process->compareChunk(chunk.data(), int32_t(chunk.size()), equal);
        EXPECT_TRUE(equal); // left as it was
        bool unequal = false;
        process->compareChunk(chunk.data(), int32_t(chunk.size()), unequal);
        EXPECT_FALSE(unequal);
    }
    // A chunk cut short of what its size says, and one of another type.
    process->setChunk(totl, good.data(), int32_t(good.size()) - 1);
    process->setChunk(fourCC("abcd"), good.data(), int32_t(good.size()));
    process->setChunk(totl, nullptr, 0);
    // The good chunk holds a gain of 2 and the instance -2, so any refused chunk that got through
    // would show here.
    EXPECT_EQ(save(), current);
    EXPECT_EQ(changes(), before);
    EXPECT_TRUE(platform::DialogService::instance().requests().empty());
}

TEST_F(ChunkTest, AnotherProductsStateIsRefusedWithItsReason)
{
    std::vector<uint8_t> chunk = save();
    const std::string text(chunk.begin() + 56, chunk.end());
    const std::string foreign = "<dict><info creator=\"Other Plugin\" version=\"1.0\" /><file-format value=\"0.7\" /></dict>";
    // Keeps the genuine header, so version and product code pass and the refusal has to come from
    // the creator named in the text. The size is rewritten below, since a stale one could have the
    // chunk refused for its shape, without a dialog.
    std::vector<uint8_t> other(chunk.begin(), chunk.begin() + 56);
    other.insert(other.end(), foreign.begin(), foreign.end());
    const auto size = uint32_t(other.size());
    for (int i = 0; i < 4; ++i)
        other[size_t(i)] = uint8_t(size >> (8 * i));
    const int32_t before = changes();
    process->setChunk(totl, other.data(), int32_t(other.size()));
    EXPECT_EQ(changes(), before);
    const auto requests = platform::DialogService::instance().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].text.find("Other Plugin"), std::string::npos);
    EXPECT_EQ(save(), chunk);
}

TEST_F(ChunkTest, TheGetWritesWhatTheSizeMeasured)
{
    int32_t size = 0;
    process->getChunkSize(totl, size);
    setGain(7.25f); // the state changes between the host's two calls
    // The 16 extra bytes are a guard: the one just past the measured size must still be 0xEE after
    // the get.
    std::vector<uint8_t> chunk(static_cast<size_t>(size) + 16, 0xEE);
    process->getChunk(totl, chunk.data(), size);
    EXPECT_EQ(chunk[size_t(size)], 0xEE);
    const auto written = uint32_t(chunk[0]) | uint32_t(chunk[1]) << 8 | uint32_t(chunk[2]) << 16 | uint32_t(chunk[3]) << 24;
    EXPECT_EQ(written, uint32_t(size));

    // A buffer too small for the state gets nothing.
    std::vector<uint8_t> small(60, 0xEE);
    // 60 bytes would hold the 56-byte header but not the text. Nothing is written at all, not even
    // the header.
    process->getChunk(totl, small.data(), 60);
    EXPECT_EQ(small, std::vector<uint8_t>(60, 0xEE));
}

} // namespace
