#pragma once

#include "foundation/Rect.h"

#include <cstdint>
#include <optional>

namespace zevo
{

// What a vertical range bar shows of its image: a strip from the edge of its slider's handle, upward
// ("min2max") or downward ("max2min"), as long as the value's share of the image allows and no
// longer than the room the image has on that side of the handle.
namespace RangeGeometry
{

enum Direction : int32_t
{
    minToMax = 0,
    maxToMin = 1,
    centered = 2, // by the value's sign: downward below 0
};

struct Strip
{
    Rect source;      // of the image
    Rect destination; // of the control
};

// image: the image's whole rectangle; local: the control's; handle: the slider handle's rectangle
// (empty without a slider). None when the strip has no length.
std::optional<Strip> verticalStrip(const Rect& image, const Rect& local, const Rect& handle, int32_t direction,
                                   float value);

} // namespace RangeGeometry

} // namespace zevo
