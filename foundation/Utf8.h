#pragma once

// UTF-8, the encoding of every text the framework stores or exchanges: the platform's conversions
// under the framework's names.
//
// isUtf8(text): true when the bytes are well-formed UTF-8 (each character in its shortest form, no
// surrogate halves, nothing above U+10FFFF).
// toUtf8(text): the text as well-formed UTF-8, its UTF-8 sequences as they stand and every other byte
// read as a Windows-1252 character, the legacy code page of the framework's texts (its five unassigned
// bytes as the control characters of the same number). Well-formed UTF-8 comes back unchanged.

#include "platform/TextEncoding.h"

namespace zevo
{

using platform::isUtf8;
using platform::toUtf8;

} // namespace zevo
