#pragma once

namespace zevo
{

// log2 of |x| from the float's exponent and a table of 4096 mantissa steps, built once on first use
// (safe from any thread): within 0.00036 of the true value for normal numbers. Zero and denormals
// answer -127 plus the table's step, infinities and NaN 128 and more; no input is undefined.
float fastLog2(float x);

} // namespace zevo
