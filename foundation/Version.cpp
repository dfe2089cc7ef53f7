/*
 * Holds a version as four bytes, filled from numbers or from text, and writes them back as text or
 * packs them into one integer. The comparisons walk both versions byte by byte and need their
 * relation to hold at each position compared, so an early part never decides alone.
 */
#include "foundation/Version.h"

#include <algorithm>

namespace zevo
{

namespace
{

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

Version::Version(uint8_t major, uint8_t minor, uint8_t third, uint8_t fourth)
    : parts_{major, minor, third, fourth}
{
}

void Version::parse(std::string_view text)
{
    for (uint8_t& part : parts_)
    {
        // Accumulating modulo 256 keeps the lowest 8 bits of any digit run without overflowing.
        uint8_t value = 0;
        // For "300" the value goes 3, 30, then 300 modulo 256, which is 44.
        for (std::size_t i = 0; i < text.size() && isDigit(text[i]); ++i)
            value = uint8_t(value * 10 + (text[i] - '0'));
        part = value;
        const auto separator = std::find_if_not(text.begin(), text.end(), isDigit);
        // Once the text runs out, the remaining passes store 0, so nothing of an earlier parse
        // survives.
        text = separator == text.end() ? std::string_view() : text.substr(separator - text.begin() + 1);
    }
}

std::string Version::toString() const
{
    // Starting at 1 prints two parts even when both are 0.
    int last = 1;
    for (int i = 2; i < 4; ++i)
        if (parts_[i] != 0)
            last = i;
    std::string text;
    for (int i = 0; i <= last; ++i)
    {
        if (i > 0)
            text += '.';
        text += std::to_string(parts_[i]);
    }
    return text;
}

uint32_t Version::toNumber() const
{
    return uint32_t(parts_[0]) << 24 | uint32_t(parts_[1]) << 16 | uint32_t(parts_[2]) << 8 |
           uint32_t(parts_[3]);
}

bool Version::operator==(const Version& other) const
{
    return std::equal(std::begin(parts_), std::end(parts_), std::begin(other.parts_));
}

bool Version::operator<=(const Version& other) const
{
    return std::equal(std::begin(parts_), std::end(parts_), std::begin(other.parts_),
                      [](uint8_t a, uint8_t b) { return a <= b; });
}

bool Version::operator>=(const Version& other) const
{
    return isAtLeast(other, 4);
}

bool Version::isAtLeast(const Version& other, int32_t count) const
{
    // The clamp keeps the range inside the four bytes; an empty range compares as true.
    const int32_t n = std::clamp(count, int32_t(0), int32_t(4));
    return std::equal(parts_, parts_ + n, other.parts_, [](uint8_t a, uint8_t b) { return a >= b; });
}

} // namespace zevo
