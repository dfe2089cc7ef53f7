/*
 * Converts numbers to and from text with std::to_chars and std::from_chars, which ignore the
 * locale. The readers share startOfValue to find where a value begins and assign their output only
 * once a value has been read. The conversions from double to whole numbers round first and then
 * pass through saturate.
 */
#include "documents/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace zevo
{

namespace
{

// The first character that is not white space, after at most one "+" that a C reader would accept.
const char* startOfValue(const std::string& text)
{
    const char* at = text.c_str();
    while (*at == ' ' || (*at >= '\t' && *at <= '\r'))
        ++at;
    // std::from_chars takes no leading plus, so "+5" is read from the "5". In "+-5" the plus
    // stays, and the reader then refuses the text.
    if (at[0] == '+' && at[1] != '-' && at[1] != '+')
        ++at;
    return at;
}

template <class T>
bool readFloating(const std::string& text, T& value)
{
    const char* begin = startOfValue(text);
    const char* end = text.c_str() + text.size();
    T read{};
    // Text after the number is ignored, so "2.5 dB" gives 2.5, but a number too large for T, such
    // as "1e999", is refused.
    const auto [stop, error] = std::from_chars(begin, end, read, std::chars_format::general);
    if (error != std::errc() || stop == begin)
        return false;
    value = read;
    return true;
}

int32_t saturate(double value)
{
    if (std::isnan(value))
        return 0;
    // Both limits are tested before the cast, because casting a double outside the range is
    // undefined.
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

} // namespace

std::string formatFixed(double value, int32_t decimals)
{
    // Wide enough for the largest double with every decimal allowed.
    char buffer[512];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                            std::clamp(decimals, 0, 100));
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

bool readDecimal(const std::string& text, double& value)
{
    return readFloating(text, value);
}

bool readDecimal(const std::string& text, float& value)
{
    return readFloating(text, value);
}

bool readInteger(const std::string& text, int32_t& value)
{
    const char* begin = startOfValue(text);
    const char* end = text.c_str() + text.size();
    int64_t read = 0;
    const auto [stop, error] = std::from_chars(begin, end, read, 10);
    if (stop == begin)
        return false;
    // On overflow from_chars leaves read at 0, so the sign picks the limit, which the clamp below
    // narrows to 32 bits.
    if (error == std::errc::result_out_of_range)
        read = *begin == '-' ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    else if (error != std::errc())
        return false;
    value = int32_t(
        std::clamp<int64_t>(read, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    return true;
}

bool readBoolWord(const std::string& text, bool& value)
{
    // Only the start is compared, and case counts: "trueish" reads as true, "True" is refused.
    const std::string_view rest(startOfValue(text));
    if (rest.starts_with("true"))
        value = true;
    else if (rest.starts_with("false"))
        value = false;
    else
        return false;
    return true;
}

int32_t truncateToInt32(double value)
{
    return saturate(std::trunc(value));
}

int32_t roundToInt32(double value)
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return saturate(std::rint(value));
}

} // namespace zevo
