#pragma once

#include "foundation/Point.h"
#include "foundation/Rect.h"

#include <cstdint>
#include <optional>

namespace zevo
{

// Where a slider's handle and fill lie. The track is the rectangle the handle travels along; the
// handle's sub-rectangle gives its offset (left, top) and size. Positions run from 0 to 1: left to
// right, or bottom to top.
namespace SliderGeometry
{

enum Direction : int32_t
{
    bottomFill = 0,
    topFill = 1,
    centerFill = 2,
    centerGrow = 3, // drawn as bottomFill
};

Rect handleRect(const Rect& track, const Rect& handle, bool horizontal, float position);

// The position a press at the point jumps to: by the handle's centre along the track ("move"), or by
// the point's share of the handle's frame ("fill"). None when the track (or frame) leaves the handle
// no room to travel, which has no position to give.
std::optional<float> movePosition(const Point& point, const Rect& track, const Rect& handle, bool horizontal);
std::optional<float> fillPosition(const Point& point, const Rect& frame, bool horizontal);

// The factor the drag speed is divided by so that a drag of the track's length covers the whole
// range at speed 1; 1 for a track without length.
float dragScale(const Rect& track, bool horizontal);

// The two parts of a fill slider's picture, in the frame's own coordinates (0, 0 at its top-left):
// what shows the empty frame and what shows the full one. The full part keeps the minimum height
// and stays inside the frame.
struct FillRegions
{
    Rect empty;
    Rect full;
};
FillRegions fillRegions(int32_t frameWidth, int32_t frameHeight, bool horizontal, int32_t direction, float position,
                        int32_t minimumFill);

} // namespace SliderGeometry

} // namespace zevo
