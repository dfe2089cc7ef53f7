#pragma once

// Numbers to and from the texts that users read and type. They always use the C locale (a point as the
// decimal separator, no grouping), whatever locale the host process runs under. The whole-number
// conversions never rely on undefined behaviour: NaN and values beyond the 32-bit range have defined
// results.

#include <cstdint>
#include <string>

namespace zevo
{

// Fixed notation with that many decimals (limited to 0..100), rounded to the nearest as printf does.
// Infinities give "inf" and "-inf".
std::string formatFixed(double value, int32_t decimals);

// Each reader skips leading white space and reads one value from there, stopping at the first character
// that cannot belong to it; false, the output untouched, when no value starts there.
// A decimal number with an optional sign and exponent.
bool readDecimal(const std::string& text, double& value);
bool readDecimal(const std::string& text, float& value);
// An optional sign and decimal digits; a point ends the number. Saturated to the 32-bit range.
bool readInteger(const std::string& text, int32_t& value);
// The word "true" or "false".
bool readBoolWord(const std::string& text, bool& value);

// Toward zero; NaN gives 0, values beyond the range the nearest limit.
int32_t truncateToInt32(double value);
// To the nearest whole number, ties to the even one; NaN gives 0, values beyond the range the nearest
// limit.
int32_t roundToInt32(double value);

} // namespace zevo
