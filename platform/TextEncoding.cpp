#include "platform/TextEncoding.h"

#include <cstdint>

namespace zevo::platform
{

namespace
{

// Code points of the bytes 0x80 to 0x9F; 0 where the code page assigns nothing.
constexpr char16_t upperControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// True when the text is well-formed UTF-8 and holds at least one sequence of several bytes.
bool isWideUtf8(const std::string& text)
{
    bool wide = false;
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = uint8_t(text[i]);
        size_t length = 1;
        uint32_t code = lead;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2, code = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, code = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, code = lead & 0x07;
        else
            return false;
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            const auto next = uint8_t(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        wide = true;
        i += length;
    }
    return wide;
}

void appendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80)
        out += char(code);
    else if (code < 0x800)
    {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    }
    else
    {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

std::string ansiToUtf8(const std::string& text)
{
    if (isWideUtf8(text))
        return text;
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        const auto byte = uint8_t(c);
        if (byte >= 0x80 && byte < 0xA0)
        {
            const char16_t code = upperControls[byte - 0x80];
            appendUtf8(out, code ? code : 0xFFFD);
        }
        else
            appendUtf8(out, byte);
    }
    return out;
}

} // namespace zevo::platform
