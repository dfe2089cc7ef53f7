/*
 * Writes text and numbers into a buffer the caller owns. The number writers format into a local
 * array, pad with blanks and end in append, which alone moves length_.
 */
#include "limiter/core/Q47Text.h"

#include <charconv>
#include <cstring>

namespace zevo
{

Q47Text::Q47Text(char* buffer, size_t size) : buffer_(buffer), size_(size)
{
    buffer_[0] = '\0';
}

Q47Text& Q47Text::append(std::string_view text)
{
    // length_ never exceeds size_ - 1, so this cannot wrap: with size 8 and length 5, room is 2
    // and "abcd" adds "ab".
    const size_t room = size_ - 1 - length_;
    const size_t n = text.size() < room ? text.size() : room;
    std::memcpy(buffer_ + length_, text.data(), n);
    length_ += n;
    buffer_[length_] = '\0';
    return *this;
}

Q47Text& Q47Text::append(char c)
{
    return append(std::string_view(&c, 1));
}

Q47Text& Q47Text::appendBlanks(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        append(' ');
    }
    return *this;
}

Q47Text& Q47Text::appendInteger(int32_t value, int32_t width)
{
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const auto n = static_cast<int32_t>(result.ptr - digits);
    // -42 in width 5 has n = 3 and gets two blanks; a negative count adds none.
    appendBlanks(width - n);
    return append(std::string_view(digits, static_cast<size_t>(n)));
}

Q47Text& Q47Text::appendFixed(double value, int32_t precision, bool withSign, int32_t width)
{
    // Room for the largest double in fixed notation.
    char digits[400];
    // The first byte stays free so that a plus sign fits in front without moving the digits.
    char* first = digits + 1;
    const auto result =
        std::to_chars(first, digits + sizeof digits, value, std::chars_format::fixed, precision);
    if (result.ec != std::errc())
    {
        return *this;
    }
    if (withSign && *first != '-')
    {
        *--first = '+';
    }
    const auto n = static_cast<int32_t>(result.ptr - first);
    appendBlanks(width - n);
    return append(std::string_view(first, static_cast<size_t>(n)));
}

std::string_view Q47Text::field(const char* text, size_t size)
{
    return std::string_view(text, strnlen(text, size));
}

} // namespace zevo
