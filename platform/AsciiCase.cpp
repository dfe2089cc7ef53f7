/*
 * Each function copies the text and maps the copy through the header's single-character overload,
 * leaving the caller's text unchanged.
 */
#include "platform/AsciiCase.h"

namespace zevo::platform
{

std::string lowerAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = lowerAscii(c);
    return result;
}

std::string upperAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = upperAscii(c);
    return result;
}

} // namespace zevo::platform
