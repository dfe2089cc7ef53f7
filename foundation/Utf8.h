#pragma once

// UTF-8, the encoding of every text the framework stores or exchanges.

#include <cstddef>
#include <string>
#include <string_view>

namespace zevo
{

// True when the bytes are well-formed UTF-8: each character in its shortest form, no surrogate halves,
// nothing above U+10FFFF.
bool isUtf8(std::string_view text);

// The text as well-formed UTF-8: its UTF-8 sequences as they stand, and every other byte read as a
// Windows-1252 character, the legacy code page of the framework's texts (its five unassigned bytes
// as the control characters of the same number). Well-formed UTF-8 comes back unchanged.
std::string toUtf8(std::string_view text);

} // namespace zevo
