#pragma once

#include <cstdint>

namespace zevo::platform
{

// A four-character code as a 32-bit number, the first character in the most significant byte:
// fourCharCode("RQ47") == 0x52513437, as the host's library keeps it. Stored formats write it
// little-endian like any other uint32_t.
constexpr uint32_t fourCharCode(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
           uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

} // namespace zevo::platform
