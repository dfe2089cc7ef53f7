#pragma once

// UTF-8, the encoding of every text the framework stores, exchanges or draws, and Windows-1252, the
// single-byte code page of its legacy texts.

#include <string>
#include <string_view>

namespace zevo::platform
{

// True when the bytes are well-formed UTF-8: each character in its shortest form, no surrogate halves,
// nothing above U+10FFFF.
bool isUtf8(std::string_view text);

// The text as well-formed UTF-8: its UTF-8 sequences as they stand, and every other byte read as a
// Windows-1252 character (its five unassigned bytes as the control characters of the same number).
// Well-formed UTF-8 comes back unchanged.
std::string toUtf8(std::string_view text);

// For drawing a text of the framework: one that already is well-formed UTF-8 (from an XML document)
// passes unchanged; any other is read byte by byte as Windows-1252, its five unassigned bytes as the
// replacement character.
std::string ansiToUtf8(const std::string& text);

} // namespace zevo::platform
