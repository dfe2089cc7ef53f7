/*
 * Checks the MD5 functions in two ways: against fixed digests, and against the md5sum program run
 * on the same bytes. The fixed table covers both the string form and the raw digest turned to hex.
 * The second test sends seeded random data through a temporary file and reads the answer from a
 * pipe, so it needs md5sum on the path.
 */
#include "foundation/Md5.h"

#include "foundation/StringUtilities.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace
{

using namespace zevo;

TEST(Md5, Rfc1321SuiteAndPaddingBoundaries)
{
    struct Case
    {
        std::string data;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // The bit count just fits behind the 0x80 (55 bytes), needs a block of its own (56), or follows a
        // full block (64).
        {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
        {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
        {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(md5String(c.data), c.digest) << c.data.size() << " bytes";
        EXPECT_EQ(toHexBytes(md5Digest(c.data)), c.digest);
    }
}

// What coreutils' md5sum makes of the same bytes.
std::string md5sumOf(const std::string& data)
{
    test::TestFolder folder;
    const std::string path = folder.str() + "/data";
    // The temporary stream closes at the end of this statement, so all bytes are written out
    // before md5sum opens the file.
    std::ofstream(path, std::ios::binary) << data;
    FILE* pipe = popen(("md5sum '" + path + "'").c_str(), "r");
    if (!pipe)
        return {};
    char digest[33] = {};
    // Only the 32 hex digits are wanted; the file name behind them stays unread. A failed command
    // gives a shorter text, which then fails the comparison.
    const size_t read = std::fread(digest, 1, 32, pipe);
    pclose(pipe);
    return std::string(digest, read);
}

TEST(Md5, AgreesWithMd5sumOnRandomBytes)
{
    std::mt19937 generator(1321);
    // 119 and 120 bytes leave 55 and 56 in the last block (119 - 64 = 55), the two sides of the
    // padding boundary again, now behind a full block.
    for (const size_t size : {size_t(0), size_t(1), size_t(63), size_t(65), size_t(119), size_t(120),
                              size_t(4097), size_t(65536), size_t(1) << 20})
    {
        std::string data(size, '\0');
        for (char& c : data)
            c = static_cast<char>(generator());
        EXPECT_EQ(md5String(data), md5sumOf(data)) << size << " bytes";
    }
}

} // namespace
