/*
 * Pins the layout of a plug-in state chunk: a 56-byte header followed by the text. A helper builds
 * a chunk whose codes and name stay fixed, so the tests vary only the text, the buffer size or the
 * size field stored in the first four bytes. Writing and reading are checked against raw bytes, so
 * a mistake made the same way in both still shows.
 */
#include "plugin/host/StateChunk.h"

#include "foundation/FourCC.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace zevo;

// Leaves the chunk's size field alone: write works it out from the text, as 1056 for 1000
// characters shows below.
StateChunk productChunk(const std::string& text)
{
    StateChunk chunk;
    chunk.version = 1;
    chunk.maker = fourCC("Kelt");
    chunk.product = fourCC("RQ47");
    chunk.plugin = fourCC("RQ47");
    chunk.type = fourCC("totl");
    chunk.name = StateChunk::makeName("Kelto Vantrel Limiter State");
    chunk.text = text;
    return chunk;
}

TEST(StateChunk, TheHeaderByteForByte)
{
    const std::string text(1000, 'x');
    // Filled with 0xEE so that a header byte write forgets to set stands out.
    std::vector<uint8_t> bytes(1056, 0xEE);
    ASSERT_TRUE(productChunk(text).write(bytes.data(), int32_t(bytes.size())));
    // Numbers are little-endian: 0x0420 is 1056, the 56 header bytes plus 1000 of text. The codes
    // go the same way, so "Kelt" appears reversed as 74 6C 65 4B. The last byte, 27, is the name's
    // length.
    const std::vector<uint8_t> header = {0x20, 0x04, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x74, 0x6C, 0x65, 0x4B,
                                         0x37, 0x34, 0x51, 0x52, 0x37, 0x34, 0x51, 0x52, 0x6C, 0x74, 0x6F, 0x74,
                                         27};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 25), header);
    EXPECT_EQ(std::string(bytes.begin() + 25, bytes.begin() + 52), "Kelto Vantrel Limiter State");
    // The rest of the name field is zero, not what the buffer held.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 52, bytes.begin() + 56), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(std::string(bytes.begin() + 56, bytes.end()), text);

    StateChunk read;
    ASSERT_TRUE(StateChunk::read(bytes.data(), int32_t(bytes.size()), read));
    EXPECT_EQ(read.size, 1056);
    EXPECT_EQ(read.version, 1);
    EXPECT_EQ(read.maker, fourCC("Kelt"));
    EXPECT_EQ(read.product, fourCC("RQ47"));
    EXPECT_EQ(read.type, fourCC("totl"));
    EXPECT_EQ(read.text, text);
}

TEST(StateChunk, TheNameIsCutTo31Characters)
{
    // The field is a length byte and 31 characters, 32 bytes in all, which with the 24 bytes
    // before it makes the 56-byte header.
    const StateChunk::NameField name = StateChunk::makeName("Kelto Vantrel Limiter Deluxe Edition State");
    EXPECT_EQ(name[0], 31);
    EXPECT_EQ(std::string(name.begin() + 1, name.end()), "Kelto Vantrel Limiter Deluxe Ed");
    EXPECT_EQ(StateChunk::makeName("")[0], 0);
}

TEST(StateChunk, ChunksBeyondTheirBufferOrBelowTheirHeaderAreRefused)
{
    std::vector<uint8_t> bytes(60);
    ASSERT_TRUE(productChunk("abcd").write(bytes.data(), 60));
    // 56 + 5 is 61, one byte more than the buffer has.
    EXPECT_FALSE(productChunk("abcde").write(bytes.data(), 60));
    StateChunk read;
    EXPECT_TRUE(StateChunk::read(bytes.data(), 60, read));
    EXPECT_FALSE(StateChunk::read(bytes.data(), 59, read));
    EXPECT_FALSE(StateChunk::read(bytes.data(), 40, read));
    EXPECT_FALSE(StateChunk::read(nullptr, 60, read));
    // Stored sizes that must be refused against a 60-byte buffer: 0, 1 and 55 fall short of the
    // header, 61 passes the buffer, and the last two are negative when taken as signed 32-bit
    // numbers.
    for (uint32_t size : {0u, 1u, 55u, 61u, 0x80000000u, 0xFFFFFFFFu})
    {
        for (int i = 0; i < 4; ++i)
            bytes[size_t(i)] = uint8_t(size >> (8 * i));
        EXPECT_FALSE(StateChunk::read(bytes.data(), 60, read)) << size;
    }
    // 56 is the smallest size accepted. The text comes out empty though four more bytes follow, so
    // its length is taken from the size field and not from the buffer.
    bytes[0] = 56;
    bytes[1] = bytes[2] = bytes[3] = 0;
    ASSERT_TRUE(StateChunk::read(bytes.data(), 60, read));
    EXPECT_EQ(read.text, "");
}

} // namespace
