#pragma once

#include <cstdint>

namespace zevo
{

// A four-character code as a 32-bit number, the first character in the most significant byte:
// fourCC("RQ47") == 0x52513437. Stored formats write it little-endian like any other uint32_t.
constexpr uint32_t fourCC(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

} // namespace zevo
