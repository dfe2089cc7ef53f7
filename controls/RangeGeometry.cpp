/*
 * Cuts a strip of equal height from an image and its control: the value's magnitude sets the
 * wanted length, the room beside the handle limits it.
 */
#include "controls/RangeGeometry.h"

#include <algorithm>
#include <cmath>

namespace zevo::RangeGeometry
{

std::optional<Strip> verticalStrip(const Rect& image, const Rect& local, const Rect& handle, int32_t direction,
                                   float value)
{
    // Resolved first, so the code below handles two directions.
    if (direction == centered)
        direction = value < 0.0f ? maxToMin : minToMax;
    // An image 100 high, a handle 21 high and a value of 0.5 want 80 × 0.5 = 40.
    const int32_t wanted = int32_t(std::lrint(float(image.height() + 1 - handle.height()) * std::fabs(value)));
    Strip strip{image, local};
    Rect& source = strip.source;
    Rect& destination = strip.destination;
    if (direction == maxToMin)
    {
        const int32_t d = handle.bottom + image.top;
        const int32_t length = std::min(image.height() - d, wanted);
        // A value of 0, or no image left below the handle, ends here.
        if (length <= 0)
            return std::nullopt;
        source.top += d;
        destination.top += d;
        source.bottom = source.top + length;
        destination.bottom = destination.top + length;
        return strip;
    }
    const int32_t d = image.bottom - handle.top;
    const int32_t length = std::min(image.height() - d, wanted);
    if (length <= 0)
        return std::nullopt;
    source.bottom -= d;
    destination.bottom -= d;
    source.top = source.bottom - length;
    destination.top = destination.bottom - length;
    return strip;
}

} // namespace zevo::RangeGeometry
