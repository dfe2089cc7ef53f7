#include "platform/TextEncoding.h"

#include <cstddef>
#include <cstdint>

namespace zevo::platform
{

namespace
{

// The length of the well-formed sequence that starts at text[at], or 0 when none starts there.
size_t sequenceLength(std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
    const uint8_t lead = byte(0);
    if (lead < 0x80)
        return 1;
    size_t length;
    uint8_t low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // shorter forms
        else if (lead == 0xED)
            high = 0x9F; // surrogate halves
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // shorter forms
        else if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF
    }
    else
        return 0;
    if (text.size() - at < length || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

// Windows-1252 from 0x80 to 0x9F, the unassigned bytes as the control characters of their own number;
// the other bytes are the code points of their own number.
constexpr char16_t windows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t windows1252CodePoint(uint8_t byte)
{
    return byte >= 0x80 && byte < 0xA0 ? windows1252[byte - 0x80] : char32_t(byte);
}

// Characters below U+10000, all that a single byte can stand for.
void appendCodePoint(std::string& out, char32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

bool isUtf8(std::string_view text)
{
    for (size_t at = 0; at < text.size();)
    {
        const size_t length = sequenceLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string toUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();)
    {
        if (const size_t length = sequenceLength(text, at))
        {
            out.append(text.substr(at, length));
            at += length;
            continue;
        }
        appendCodePoint(out, windows1252CodePoint(static_cast<uint8_t>(text[at++])));
    }
    return out;
}

std::string ansiToUtf8(const std::string& text)
{
    // ASCII reads the same in both.
    if (isUtf8(text))
        return text;
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
    {
        const char32_t code = windows1252CodePoint(static_cast<uint8_t>(c));
        appendCodePoint(out, code >= 0x80 && code < 0xA0 ? U'\uFFFD' : code);
    }
    return out;
}

} // namespace zevo::platform
