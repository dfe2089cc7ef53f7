#pragma once

#include "platform/FourCharCode.h"

namespace zevo
{

// A four-character code as a 32-bit number, the first character in the most significant byte:
// fourCC("RQ47") == 0x52513437. Stored formats write it little-endian like any other uint32_t.
inline constexpr auto& fourCC = platform::fourCharCode;

} // namespace zevo
