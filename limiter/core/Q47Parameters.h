#pragma once

#include "limiter/core/Q47ParameterInfo.h"
#include "limiter/core/Q47Program.h"

#include <cstdint>

namespace zevo
{

// The limiter's seven parameters, by index.
namespace Q47Parameter
{
constexpr int32_t bypass = 0;
constexpr int32_t link = 1;
constexpr int32_t knee = 2;
constexpr int32_t lookAhead = 3;
constexpr int32_t release = 4;
constexpr int32_t threshold = 5;
constexpr int32_t peak = 6;
constexpr int32_t count = 7;
} // namespace Q47Parameter

// Fills the seven records: ranges, curves, names, display and apply actions; value and plain 0,
// display text "0.000".
void q47FillParameters(Q47ParameterInfo (&records)[Q47Parameter::count]);

// "Neutral Setting": bypass and link off, knee 0.5, look-ahead 1.003 ms, release 125.75 ms,
// threshold and peak −28.5 dB.
const Q47Program& q47TemplateProgram();

} // namespace zevo
