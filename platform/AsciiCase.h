#pragma once

// Case mapping of the ASCII letters alone, as the C locale does it: every other byte stays as it is, and
// no locale is consulted.

#include <string>
#include <string_view>

namespace zevo::platform
{

constexpr char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char upperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string lowerAscii(std::string_view text);
std::string upperAscii(std::string_view text);

} // namespace zevo::platform
