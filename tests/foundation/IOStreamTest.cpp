/*
 * Checks binary reading through File and through the free functions on standard streams, both with
 * little-endian numbers. The StreamTest cases write bytes to a real file and read them back, while
 * the last test writes and reads string streams in memory. Much of it concerns input that ends
 * early, where the two ways of reading behave differently.
 */
#include "foundation/IOStream.h"
#include "foundation/File.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{

using zevo::File;

// A file holding the given bytes, opened for reading.
class StreamTest : public ::testing::Test
{
protected:
    File fileWith(const std::string& bytes)
    {
        const std::string path = folder_.str() + "/data.bin";
        // The temporary stream is closed at the end of this statement, so the bytes are on file
        // before File opens it. Truncating lets a test call this repeatedly with other contents.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        File file(path);
        EXPECT_TRUE(file.openRead());
        // The file is handed over open, and the tests close it themselves.
        return file;
    }

    zevo::test::TestFolder folder_;
};

} // namespace

TEST_F(StreamTest, IntegersAreLittleEndian)
{
    File file = fileWith(std::string("\x01\x02\x03\x04\x01\x02\x03\x04\xFF", 9));
    // The same four bytes are read once as a word and once as two halves: 01 comes first and is
    // the lowest byte, hence 0x04030201, then 0x0201 and 0x0403.
    uint32_t word = 0;
    uint16_t first = 0, second = 0;
    uint8_t byte = 0;
    EXPECT_TRUE(file.readUInt32(word));
    EXPECT_EQ(word, 0x04030201u);
    EXPECT_TRUE(file.readUInt16(first));
    EXPECT_TRUE(file.readUInt16(second));
    EXPECT_EQ(first, 0x0201u);
    EXPECT_EQ(second, 0x0403u);
    EXPECT_TRUE(file.readUInt8(byte));
    EXPECT_EQ(byte, 0xFFu);
    file.close();
}

TEST_F(StreamTest, ShortReadIsReportedByTheNextRead)
{
    File file = fileWith("ABCDEF");
    uint32_t word = 0;
    EXPECT_TRUE(file.readUInt32(word));
    // The known value shows which bytes a short read touches: E (0x45) and F (0x46) replace the
    // low half and 0x1122 stays. That read still returns true, so callers learn of the end only
    // from the next one.
    word = 0x11223344u;
    EXPECT_TRUE(file.readUInt32(word)); // only two bytes were left: they replace the low half
    EXPECT_EQ(word, 0x11224645u);
    EXPECT_FALSE(file.readUInt32(word));
    EXPECT_EQ(word, 0x11224645u) << "a failed read keeps what the caller had";
    uint16_t half = 0xBEEF;
    EXPECT_FALSE(file.readUInt16(half));
    EXPECT_EQ(half, 0xBEEFu);
    file.close();
}

TEST_F(StreamTest, ZeroTerminatedStrings)
{
    struct Case
    {
        std::string bytes;
        std::string text;
        bool nextByte; // a byte follows the text
    };
    // Texts with a zero inside need an explicit length, because the std::string constructor would
    // otherwise stop at the zero.
    const Case cases[] = {
        {std::string("AB\0C", 4), "AB", true},
        {"AB", "AB", false}, // ends without a zero: what was there, nothing more
        {std::string("\0", 1), "", false},
        {"", "", false},
    };
    for (const Case& c : cases)
    {
        File file = fileWith(c.bytes);
        EXPECT_EQ(file.readString(), c.text) << c.text;
        uint8_t byte = 0;
        // Reading 'C' next proves that the terminator was consumed and nothing beyond it.
        if (c.nextByte)
        {
            EXPECT_TRUE(file.readUInt8(byte));
            EXPECT_EQ(byte, 'C');
        }
        file.close();
    }
}

TEST_F(StreamTest, ExpectMatchesAndConsumesTheMagic)
{
    struct Case
    {
        std::string bytes;
        bool matches;
    };
    const Case cases[] = {
        {"Kelto.pack and more", true}, {"Kelto.pack", true}, {"Kelto.pac", false},
        {"Kelto.PACK", false},         {"", false},
    };
    for (const Case& c : cases)
    {
        File file = fileWith(c.bytes);
        EXPECT_EQ(file.expect("Kelto.pack"), c.matches) << c.bytes;
        if (c.matches)
        {
            // The position is just behind the ten characters of the magic, ready for what follows.
            EXPECT_EQ(file.tell(), 10u);
        }
        file.close();
    }
}

TEST_F(StreamTest, SkipHandlesAnyCount)
{
    // The pattern repeats every 251 bytes, so landing wrong by a round amount such as 256 would
    // show a different value.
    std::string bytes(3000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 251);
    File file = fileWith(bytes);
    for (uint32_t count : {0u, 1u, 4u, 5u, 257u, 1000u})
    {
        const uint32_t before = file.tell();
        EXPECT_TRUE(file.skip(0, count));
        EXPECT_EQ(file.tell(), before + count);
    }
    uint8_t byte = 0;
    ASSERT_TRUE(file.readUInt8(byte));
    // The counts add up to 0 + 1 + 4 + 5 + 257 + 1000 = 1267, and 1267 % 251 = 12. This stays well
    // within the 3000 bytes.
    EXPECT_EQ(byte, static_cast<uint8_t>(1267 % 251));
    file.close();
}

TEST(StreamFunctions, WritersAndReadersRoundTripInLittleEndian)
{
    std::stringstream stream;
    const uint32_t values[] = {1, 0xA1B2C3D4u};
    zevo::writeUInt16(stream, 0x0201);
    zevo::writeUInt32(stream, 0x06050403u);
    zevo::writeUInt32Array(stream, 2, values);
    // The zero goes out as an ordinary character, so reading strings back splits here: first "Zv",
    // then "x" together with the "tail" written next, ended by the end of the stream.
    EXPECT_EQ(zevo::writeChars(stream, std::string("Zv\0x", 4)), 4u);
    zevo::writeBytes(stream, "tail", 4);
    EXPECT_EQ(stream.str().substr(0, 6), std::string("\x01\x02\x03\x04\x05\x06", 6));

    EXPECT_EQ(zevo::readUInt16(stream), 0x0201u);
    EXPECT_EQ(zevo::readUInt32(stream), 0x06050403u);
    uint32_t back[2] = {};
    zevo::readUInt32Array(stream, 2, back);
    EXPECT_EQ(back[0], values[0]);
    EXPECT_EQ(back[1], values[1]);
    EXPECT_EQ(zevo::readZString(stream), "Zv");
    EXPECT_EQ(zevo::readZString(stream), "xtail");

    std::istringstream shortStream(std::string("\x01\x02", 2));
    // Unlike the File methods, which leave the caller's bytes in place, these functions return the
    // value, and missing bytes count as zero.
    EXPECT_EQ(zevo::readUInt32(shortStream), 0x0201u);
    std::istringstream empty;
    EXPECT_EQ(zevo::readUInt16(empty), 0u);
    char buffer[8];
    std::istringstream three("abc");
    // The result is the number of bytes actually read, 3 of the 8 asked for.
    EXPECT_EQ(zevo::readBytes(three, buffer, sizeof buffer), 3u);
}
