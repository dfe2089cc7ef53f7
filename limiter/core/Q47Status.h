#pragma once

#include <cstdint>

namespace zevo
{

// The limiter core's results: 0 for success, negative for a failure.
namespace Q47Status
{
constexpr int32_t success = 0;
constexpr int32_t indexOutOfBounds = -1;
constexpr int32_t deadParameter = -2;
constexpr int32_t favoriteOff = -3;
constexpr int32_t suspended = -4;
constexpr int32_t noFile = -5;
constexpr int32_t textNull = -6;
constexpr int32_t targetOutOfBounds = -7;
constexpr int32_t generalOutOfMemory = -8;
// The processing state could not build its delay lines.
constexpr int32_t delayLinesFailed = -2200;
} // namespace Q47Status

} // namespace zevo
