// Binary values of dictionaries: gzip in Base64, and the older six-bit text, read only.

#include "documents/Dictionary.h"

#include "foundation/DataCodec.h"
#include "foundation/Logger.h"

#include <tinyxml.h>

#include <array>
#include <cstdlib>
#include <string_view>

namespace zevo
{

namespace
{

// The older six-bit alphabet: character i stands for the bits of i. It has no "H", with which every
// gzip-in-Base64 text begins ("H4sI"), so the two kinds of text are never taken for each other.
constexpr std::string_view legacyAlphabet =
    "0123456789ABCDEFGIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_.";
static_assert(legacyAlphabet.size() == 64);
static_assert(legacyAlphabet.find('H') == std::string_view::npos);

constexpr std::array<int8_t, 256> legacyValues()
{
    std::array<int8_t, 256> values{};
    values.fill(-1);
    for (size_t i = 0; i < legacyAlphabet.size(); ++i)
        values[static_cast<unsigned char>(legacyAlphabet[i])] = static_cast<int8_t>(i);
    return values;
}
constexpr std::array<int8_t, 256> legacyValue = legacyValues();

bool isLegacyText(const std::string& text)
{
    for (const char c : text)
        if (legacyValue[static_cast<unsigned char>(c)] < 0)
            return false;
    return true;
}

// Whole 32-bit words, as many as size / 4, from the bits of text (six per character, most significant
// first), each stored little-endian. Bytes after the last whole word, and bits beyond the text, are 0.
void decodeLegacy(const std::string& text, uint8_t* buffer, size_t size)
{
    const size_t words = size / 4;
    uint64_t bits = 0;
    int count = 0;
    size_t next = 0;
    for (size_t w = 0; w < words; ++w)
    {
        while (count < 32 && next < text.size())
        {
            bits = (bits << 6) | static_cast<uint64_t>(legacyValue[static_cast<unsigned char>(text[next++])]);
            count += 6;
        }
        if (count == 0)
            return;
        const uint32_t word = count >= 32 ? static_cast<uint32_t>(bits >> (count - 32))
                                          : static_cast<uint32_t>(bits << (32 - count));
        count = count >= 32 ? count - 32 : 0;
        bits &= (uint64_t{1} << count) - 1;
        for (int b = 0; b < 4; ++b)
            buffer[w * 4 + b] = static_cast<uint8_t>(word >> (8 * b));
    }
}

bool fail(const std::string& why, void** bytes, size_t* size)
{
    if (Logger* logger = getLogger())
        logger->logText(3, "caught exception: " + why);
    *bytes = nullptr;
    *size = 0;
    return false;
}

} // namespace

bool Dictionary::getData(const std::string& key, void** bytes, size_t* size, uint32_t index,
                         const std::string& attribute) const
{
    std::string text;
    if (bytes == nullptr || size == nullptr || !findText(key, "data", index, attribute, false, false, text))
        return false;
    *bytes = nullptr;

    if (!isLegacyText(text))
    {
        size_t length = 0;
        uint8_t* buffer = decodeData(text, length, decodeDataLimit);
        if (buffer == nullptr)
            return fail("the data of \"" + key + "\" is not whole gzip in Base64 of at most " +
                            std::to_string(decodeDataLimit) + " bytes",
                        bytes, size);
        *bytes = buffer;
        *size = length;
        return true;
    }

    const size_t expected = *size;
    if (expected > decodeDataLimit)
        return fail("the data of \"" + key + "\" asks for more than " + std::to_string(decodeDataLimit) +
                        " bytes",
                    bytes, size);
    auto* buffer = static_cast<uint8_t*>(std::calloc(expected > 0 ? expected : 1, 1));
    if (buffer == nullptr)
        return fail("no memory for the data of \"" + key + "\"", bytes, size);
    decodeLegacy(text, buffer, expected);
    *bytes = buffer;
    return true;
}

TiXmlElement* Dictionary::setData(const std::string& key, const void* bytes, size_t size, uint32_t index,
                                  bool replace)
{
    if (bytes == nullptr && size > 0)
        return nullptr;
    const std::string text = encodeData(bytes, size);
    if (text.empty())
        return nullptr;
    return writeValue(key, text, index, replace);
}

} // namespace zevo
