/*
 * Transforms text: case, substitution, line wrapping, filtering, hexadecimal, percent-encoding,
 * number formatting and length-prefixed copies. The std::string functions return a new string and
 * leave their argument alone, while intToString() and the toPascalString() pair write into the
 * caller's buffer. Only constant tables are shared, so no call depends on an earlier one.
 */
#include "foundation/StringUtilities.h"

#include "platform/AsciiCase.h"

#include <algorithm>
#include <cstring>

namespace zevo
{

namespace
{

// The position in this table is the alphabet number that filterCharacters() takes, so the order
// matters to callers.
const char* const alphabets[] = {
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-._()!@ ",
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-./?&=",
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
};

constexpr char hexDigits[] = "0123456789abcdef";

} // namespace

std::string toLower(const std::string& text)
{
    return platform::lowerAscii(text);
}

std::string toUpper(const std::string& text)
{
    return platform::upperAscii(text);
}

std::string unescapeNewlines(const std::string& text)
{
    return replaceAll(text, "\\\\n", "\n");
}

std::string replaceAll(const std::string& text, const std::string& pattern, const std::string& replacement)
{
    std::string result(text);
    // An empty pattern would match at every position and the loop would not end.
    if (pattern.empty())
        return result;
    size_t position = 0;
    while ((position = result.find(pattern, position)) != std::string::npos)
    {
        result.replace(position, pattern.size(), replacement);
        // Continues after the inserted text, so replacing "a" with "aa" does not match its own
        // output again.
        position += replacement.size();
    }
    return result;
}

// Cuts at the last newline within the first width characters, else at the last space there, else
// at the first separator beyond them, so a longer word stays whole. The separator at the cut is
// dropped. "one two three" at width 8 is cut at index 7 and gives "one two", a line break and
// "three".
std::string convertLineEndings(const std::string& text, size_t width)
{
    std::string result;
    std::string rest = text;
    for (;;)
    {
        // Leading empty pieces add nothing: the separator only follows something written.
        if (!result.empty())
            result += "\r\n";
        const std::string head = rest.substr(0, width);
        size_t cut = head.rfind('\n');
        if (cut == std::string::npos)
        {
            if (rest.size() <= width)
                break;
            cut = head.rfind(' ');
            if (cut == std::string::npos)
                cut = rest.find_first_of(" \n\r");
            if (cut == std::string::npos)
                break;
        }
        result += rest.substr(0, cut);
        rest.erase(0, cut + 1);
    }
    result += rest;
    return result;
}

std::string filterCharacters(const std::string& text, int alphabet)
{
    std::string result;
    if (alphabet < 0 || alphabet > 2)
        return result;
    const char* keep = alphabets[alphabet];
    // The zero byte is tested apart because strchr() would find the alphabet's terminator.
    for (const char c : text)
        if (c != '\0' && std::strchr(keep, c) != nullptr)
            result += c;
    return result;
}

std::string mapCharacters(const std::string& text, const std::string& from, const std::string& to)
{
    std::string result(text);
    if (to.empty())
        return result;
    for (char& c : result)
    {
        const size_t position = from.find(c);
        // When to is shorter than from, its last character stands in for the rest: from "abc" and
        // to "xy" turn c into y.
        if (position != std::string::npos)
            c = position < to.size() ? to[position] : to.back();
    }
    return result;
}

// Stops at the first character that is not a hexadecimal digit, so "1Fg" gives 31, and "0x10"
// gives 0 because of the x. Beyond 16 significant digits the highest ones are shifted out.
uint64_t parseHex(const std::string& text)
{
    uint64_t value = 0;
    for (const char c : toLower(text))
    {
        const char* digit = c != '\0' ? std::strchr(hexDigits, c) : nullptr;
        if (digit == nullptr)
            break;
        value = value * 16 + static_cast<uint64_t>(digit - hexDigits);
    }
    return value;
}

std::string toHex(uint64_t value, int count)
{
    std::string result;
    // The lowest count digits are written, so 0x1a3 gives "a3" for 2 and "01a3" for 4. Positions
    // from 16 up are plain zeros, since a shift by 64 or more bits is undefined.
    for (int i = count - 1; i >= 0; --i)
        result += i < 16 ? hexDigits[(value >> (4 * i)) & 15] : '0';
    return result;
}

std::string toHexBytes(const std::string& bytes)
{
    std::string result;
    result.reserve(2 * bytes.size());
    for (const char c : bytes)
    {
        // A plain char may be signed, and a negative value would index outside the table.
        const auto byte = static_cast<unsigned char>(c);
        result += hexDigits[byte >> 4];
        result += hexDigits[byte & 15];
    }
    return result;
}

std::string percentEncode(const std::string& text)
{
    static constexpr char upper[] = "0123456789ABCDEF";
    std::string result;
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved)
            result += c;
        else
        {
            result += '%';
            result += upper[byte >> 4];
            result += upper[byte & 15];
        }
    }
    return result;
}

char* intToString(int32_t number, char* buffer, size_t capacity, int radix)
{
    if (capacity == 0)
        return buffer;
    buffer[0] = '\0';
    if (radix < 2 || radix > 36)
        return buffer;
    // Enough for radix 2, where the largest int32_t takes 31 digits.
    char digits[32];
    size_t count = 0;
    // Negative numbers are written as 0.
    auto rest = static_cast<uint32_t>(std::max<int32_t>(number, 0));
    do
    {
        digits[count++] = static_cast<char>('0' + rest % static_cast<uint32_t>(radix));
        rest /= static_cast<uint32_t>(radix);
    } while (rest != 0);
    // The terminator needs a place too: 120 in decimal takes a capacity of 4. When it does not
    // fit, the buffer keeps the empty string set above.
    if (count + 1 > capacity)
        return buffer;
    for (size_t i = 0; i < count; ++i)
        buffer[i] = digits[count - 1 - i];
    buffer[count] = '\0';
    return buffer;
}

void toPascalString(unsigned char* destination, const char* text)
{
    toPascalString(destination, text, 255);
}

void toPascalString(unsigned char* destination, const char* text, size_t maximum)
{
    // The length must fit in one byte. The maximum leaves out the length byte, so a maximum of 31
    // needs 32 bytes at the destination; no terminator is written.
    const size_t length = std::min({std::strlen(text), maximum, size_t{255}});
    destination[0] = static_cast<unsigned char>(length);
    std::memcpy(destination + 1, text, length);
}

} // namespace zevo
