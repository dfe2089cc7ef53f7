/*
 * Converts between slider positions and pixels: handleRect turns a position into the handle's
 * rectangle, movePosition and fillPosition turn a press back into a position, and fillRegions
 * splits the picture. Vertical results are flipped, as y grows downward while positions grow
 * upward. The press functions do not clamp, so a point outside gives a value below 0 or above 1.
 */
#include "controls/SliderGeometry.h"

#include <algorithm>
#include <cmath>

namespace zevo::SliderGeometry
{

namespace
{

int32_t nearest(float x)
{
    return int32_t(std::lrint(x));
}

} // namespace

Rect handleRect(const Rect& track, const Rect& handle, bool horizontal, float position)
{
    const int32_t hw = handle.width();
    const int32_t hh = handle.height();
    int32_t x = 0;
    int32_t y = 0;
    if (horizontal)
    {
        // The handle's own width is taken off the travel: a track of 100 and a handle of 20 at
        // position 0.5 move it 40 pixels.
        x = track.left - handle.left + int32_t(position * float(track.width() - hw));
        y = handle.top + track.bottom - hh;
    }
    else
    {
        y = track.bottom - handle.top - hh - int32_t(position * float(track.height() - hh));
        // Across the track, the handle is centred on the track's left edge, shifted by its own
        // left offset.
        x = handle.left + track.left - hw / 2;
    }
    Rect r;
    r.left = x;
    r.top = y;
    r.right = x + hw;
    r.bottom = y + hh;
    return r;
}

std::optional<float> movePosition(const Point& point, const Rect& track, const Rect& handle, bool horizontal)
{
    if (horizontal)
    {
        const int32_t room = track.width() - handle.width();
        if (room <= 0)
            return std::nullopt;
        // Half the handle is taken off so that its centre lands under the point.
        return float(point.x - handle.width() / 2 - track.left) / float(room);
    }
    const int32_t room = track.height() - handle.height();
    if (room <= 0)
        return std::nullopt;
    return 1.0f - float(point.y - handle.height() / 2 - track.top) / float(room);
}

std::optional<float> fillPosition(const Point& point, const Rect& frame, bool horizontal)
{
    const int32_t length = horizontal ? frame.width() : frame.height();
    if (length <= 0)
        return std::nullopt;
    if (horizontal)
        return float(point.x) / float(length);
    return 1.0f - float(point.y) / float(length);
}

float dragScale(const Rect& track, bool horizontal)
{
    const int32_t length = horizontal ? track.width() : track.height();
    // The factor is length / 400, so a track of 200 pixels gives 0.5.
    return length > 0 ? float(length) * 0.0025f : 1.0f;
}

FillRegions fillRegions(int32_t frameWidth, int32_t frameHeight, bool horizontal, int32_t direction, float position,
                        int32_t minimumFill)
{
    FillRegions regions;
    if (horizontal)
    {
        // Horizontal fills use neither the direction nor the minimum fill.
        const int32_t filled = std::clamp(nearest(position * float(frameWidth)), 0, frameWidth);
        regions.empty = Rect(filled, 0, frameWidth - filled, frameHeight);
        regions.full = Rect(0, 0, filled, frameHeight);
        return regions;
    }
    // Fractions of the height, measured upward: the empty part spans a to b, the full part c to d.
    float a = position, b = 1.0f, c = 0.0f, d = position;
    if (direction == topFill)
    {
        a = 0.0f;
        b = 1.0f - position;
        c = 1.0f - position;
        d = 1.0f;
    }
    else if (direction == centerFill)
    {
        a = 0.0f;
        b = 1.0f;
        // The fill runs between the middle and the position: 0.8 fills 0.5 to 0.8, and 0.3 fills
        // 0.3 to 0.5.
        c = std::min(position, 0.5f);
        d = std::max(position, 0.5f);
    }
    const float h = float(frameHeight);
    regions.empty = Rect(0, nearest((1.0f - b) * h), frameWidth, nearest((b - a) * h));
    // With height 100, minimum 10 and position 0, the full part is 10 high and its top moves from
    // 100 to 90.
    const int32_t fullHeight = std::clamp(std::max(nearest((d - c) * h), minimumFill), 0, std::max(frameHeight, 0));
    int32_t fullTop = std::max(nearest((1.0f - d) * h), nearest(float(minimumFill) * 0.5f));
    // A minimum fill near the bottom would reach past the frame: it grows upward instead.
    fullTop = std::clamp(fullTop, 0, std::max(frameHeight - fullHeight, 0));
    regions.full = Rect(0, fullTop, frameWidth, fullHeight);
    return regions;
}

} // namespace zevo::SliderGeometry
