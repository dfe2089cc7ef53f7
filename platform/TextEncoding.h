#pragma once

#include <string>

namespace zevo::platform
{

// The framework's texts are single bytes in the Windows code page 1252; the drawing side speaks UTF-8.
// A text that already is UTF-8 with characters beyond ASCII (from an XML document) passes unchanged;
// any other text is read as code page 1252 (its five unassigned bytes as the replacement character).
std::string ansiToUtf8(const std::string& text);

} // namespace zevo::platform
