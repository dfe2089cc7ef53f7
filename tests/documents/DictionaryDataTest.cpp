/*
 * Checks how a dictionary stores binary data as text and reads it back. Values written by setData
 * are gzip data in Base64, while getData also takes an older six-bit text whose length has to come
 * from the caller. The tests cover round trips through printed XML, data made by other tools,
 * texts that must be refused and the exact words of the older form. readData and withValue do the
 * shared work of building a one-value document and collecting what getData leaves in its outputs.
 */
#include "documents/Dictionary.h"

#include "foundation/DataCodec.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

using zevo::Dictionary;
using zevo::test::LogCapture;
using zevo::test::loggedText;

// What one getData call left behind; the defaults are those of a failed read.
struct Read
{
    bool ok = false;
    std::vector<uint8_t> bytes;
    bool nullBuffer = true;
    size_t size = 0;
};

// getData of key, with size going in as the byte count a legacy text is read for.
Read readData(const Dictionary& d, const std::string& key, size_t size = 0)
{
    Read result;
    // A non-null start value shows whether a failed read really resets the pointer. It must never
    // be freed or read through.
    void* buffer = reinterpret_cast<void*>(1);
    result.size = size;
    testing::internal::CaptureStdout(); // the codec reports failures there
    result.ok = d.getData(key, &buffer, &result.size);
    testing::internal::GetCapturedStdout();
    // On success the buffer belongs to the caller and came from malloc, so free releases it. After
    // a failure nothing is owned.
    std::unique_ptr<void, decltype(&std::free)> owned(result.ok ? buffer : nullptr, &std::free);
    result.nullBuffer = buffer == nullptr;
    if (result.ok)
        result.bytes.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + result.size);
    return result;
}

Dictionary withValue(const std::string& text)
{
    Dictionary d;
    EXPECT_TRUE(d.parse("<dict><file-format value=\"0.7\" /><Blob value=\"" + text + "\" /></dict>"));
    return d;
}

TEST(DictionaryData, BinaryValuesRoundTripAsGzipInBase64)
{
    Dictionary d;
    d.setData("Abc", "abc", 3);
    EXPECT_EQ(d.getString("Abc"), "H4sIAAAAAAAAA0tMSgYAwkEkNQMAAAA=")
        << "what gzip -dc after base64 -d reads";
    // A second write to the same key: reading must give the new bytes and not the old ones.
    d.setData("Abc", "xyz", 3, 0, true);
    EXPECT_EQ(readData(d, "Abc").bytes, (std::vector<uint8_t>{'x', 'y', 'z'}));

    // Size 0 matters on its own: an empty vector may hand over a null pointer, and storing and
    // reading it must still succeed.
    for (const size_t size : {size_t{0}, size_t{1}, size_t{7}, size_t{100000}})
    {
        std::vector<uint8_t> bytes(size);
        // The low byte moves on by 239 per index, since 7919 mod 256 is 239, and i / 251 shifts
        // the pattern so that it does not simply repeat every 256 bytes.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7919 + i / 251);
        Dictionary e;
        e.set("file-format", "0.7");
        ASSERT_NE(e.setData("Blob", bytes.data(), bytes.size(), 3), nullptr);
        Dictionary back;
        ASSERT_TRUE(back.parse(e.toString()));
        void* buffer = nullptr;
        size_t length = 0;
        // These 60 characters end just inside the value, so the clone attribute and its place are
        // checked without fixing the compressed bytes.
        EXPECT_EQ(e.toString().substr(0, 60),
                  "<dict><file-format value=\"0.7\" /><Blob clone=\"3\" value=\"H4sI");
        ASSERT_TRUE(back.getData("Blob", &buffer, &length, 3)) << size;
        EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length),
                  bytes)
            << size;
        std::free(buffer);
    }
}

// The input does not come from encodeData, so a mistake shared by the encoder and the decoder
// would still show here.
TEST(DictionaryData, ValuesMadeByStandardToolsDecode)
{
    // printf 'hello, tools' | gzip -n -9 | base64 -w0
    const Read r = readData(withValue("H4sIAAAAAAACA8tIzcnJ11Eoyc/PKQYADr0mLwwAAAA="), "Blob");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), "hello, tools");
}

TEST(DictionaryData, ValuesThatDoNotDecodeFailCleanly)
{
    // One byte over the decoding limit, yet small once compressed: the refusal has to come from
    // the decoded size, not from the length of the text.
    std::vector<uint8_t> zeros(zevo::decodeDataLimit + 1);
    const std::string bomb = zevo::encodeData(zeros.data(), zeros.size());
    zeros = {};
    ASSERT_LT(bomb.size(), size_t{200000});

    // Cutting 8 characters removes two whole Base64 groups, so the rest is still well-formed
    // Base64 and it is the gzip stream that ends too early.
    const std::string good = zevo::encodeData("hello", 5);
    for (const std::string& text :
         {good.substr(0, good.size() - 8), std::string("H4sI!!!!"), std::string("=="), bomb})
    {
        // A new capture for each text, so the message found below belongs to this one.
        LogCapture log;
        const Read r = readData(withValue(text), "Blob", 16);
        EXPECT_FALSE(r.ok) << text.substr(0, 40);
        EXPECT_TRUE(r.nullBuffer);
        EXPECT_EQ(r.size, 0u);
        EXPECT_NE(loggedText(log).find("caught exception: "), std::string::npos) << loggedText(log);
    }

    // Absent values leave the outputs alone.
    void* buffer = reinterpret_cast<void*>(1);
    size_t size = 5;
    EXPECT_FALSE(Dictionary().getData("Blob", &buffer, &size));
    EXPECT_EQ(buffer, reinterpret_cast<void*>(1));
    EXPECT_EQ(size, 5u);
}

TEST(DictionaryData, OlderSixBitTextsDecodeWholeWordsForTheCallersCount)
{
    // 0x12345678 as six-bit digits 4, 35, 17, 22, 30, 0 of the older alphabet; the second word of
    // "4aINV04aINV0" starts with the four bits left of the first, so it reads 0x01234567; "." is 63.
    const struct
    {
        std::string text;
        size_t size;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"4aINV0", 4, {0x78, 0x56, 0x34, 0x12}},
        {"4aINV0", 6, {0x78, 0x56, 0x34, 0x12, 0, 0}},
        {"4aINV0", 3, {0, 0, 0}},
        {"4aINV0", 8, {0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0}},
        {"4aI", 4, {0x00, 0x40, 0x34, 0x12}},
        {"4aINV04aINV0", 8, {0x78, 0x56, 0x34, 0x12, 0x67, 0x45, 0x23, 0x01}},
        {"", 4, {0, 0, 0, 0}},
        {"............", 8, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
    };
    for (const auto& c : cases)
    {
        // The count fixes the length of the result. Only whole 32-bit words within it are filled,
        // low byte first, and the rest stays zero: a count of 6 gives one word and two zeros, a
        // count of 3 only zeros.
        const Read r = readData(withValue(c.text), "Blob", c.size);
        EXPECT_TRUE(r.ok) << c.text;
        EXPECT_EQ(r.bytes, c.bytes) << c.text << " " << c.size;
    }

    // A text with a character outside that alphabet goes to the gzip and Base64 decoder.
    EXPECT_FALSE(readData(withValue("4aINV0=="), "Blob", 4).ok);
    // The same text decodes with a count of 4 above, so only the count can be the reason for this
    // refusal.
    EXPECT_FALSE(readData(withValue("4aINV0"), "Blob", zevo::decodeDataLimit + 1).ok) << "count too large";
}

} // namespace
