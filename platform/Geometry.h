#pragma once

#include <cstdint>

namespace zevo::platform
{

// The system's own point and rectangle records (what Win32 calls POINT and RECT): the framework's
// zevo::Point and zevo::Rect write into them with copyTo. Right and bottom lie outside the area.
struct NativePoint
{
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const NativePoint&) const = default;
};

struct NativeRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool isEmpty() const { return left >= right || top >= bottom; }
    NativeRect offsetBy(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    NativeRect intersection(const NativeRect& other) const;
    // The bounding rectangle; an empty operand counts as absent.
    NativeRect unionWith(const NativeRect& other) const;

    bool operator==(const NativeRect&) const = default;
};

} // namespace zevo::platform
