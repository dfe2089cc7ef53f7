#pragma once

#include "tests/foundation/LogCapture.h"

#include <string>

namespace zevo::test
{

// Everything logged since the capture began, one line after another.
inline std::string loggedText(const LogCapture& log)
{
    std::string text;
    for (const std::string& line : log.texts())
        text += line + "\n";
    return text;
}

} // namespace zevo::test
