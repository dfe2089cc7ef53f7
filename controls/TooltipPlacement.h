#pragma once

#include "foundation/Point.h"
#include "foundation/Rect.h"

#include <cstdint>

namespace zevo
{

// Where a tooltip goes beside the control it describes; the bits of a control's tooltip placement.
namespace TooltipPlacement
{
inline constexpr int32_t automatic = 0;
// Beside the control, to its right and centred on it vertically.
inline constexpr int32_t beside = 2;
// Flipped above or to the left of the control when it would leave the window.
inline constexpr int32_t flip = 4;
// Below the control, centred on it horizontally.
inline constexpr int32_t below = 8;
// At the last press point, moved by (16, 8).
inline constexpr int32_t atMouse = 16;

// The skin's names for them.
inline constexpr int32_t horizontal = below | flip;
inline constexpr int32_t vertical = beside | 1;
inline constexpr int32_t mouse = atMouse;

// An automatic placement becomes horizontal for a control at least half as wide as it is high, else
// vertical; any other placement stands.
int32_t resolve(int32_t placement, const Rect& control);

// The tip (already of its final size) placed for the control's window rectangle, the last press point
// and the window's bounds: the first of the mouse, below and beside bits that is set moves it; with the
// flip bit a tip leaving the bottom flips above the control and then one leaving the right flips to its
// left; whatever still lies outside the bounds is pushed (and if need be cut) inside them.
Rect place(Rect tip, const Rect& control, int32_t placement, const Point& pressPoint, const Rect& bounds);
} // namespace TooltipPlacement

} // namespace zevo
