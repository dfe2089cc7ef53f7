#pragma once

#include <cstdint>
#include <string>

namespace zevo
{

// The text of a counter-like display: a whole number in a fixed number of characters.
namespace DigitText
{

// The characters a number needs, its minus sign included; 0 needs one.
int32_t widthOf(int32_t value);
// Zeros in front up to the width (after the minus sign of a negative number), never cut; 0 shows as
// dashes. Widths beyond maximumDigits count as maximumDigits, so a skin cannot ask for a huge text.
std::string format(int32_t value, int32_t digits);

inline constexpr int32_t maximumDigits = 32;

} // namespace DigitText

} // namespace zevo
