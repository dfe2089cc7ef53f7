/*
 * Combines two rectangles edge by edge.
 */
#include "platform/Geometry.h"

#include <algorithm>

namespace zevo::platform
{

// Rectangles that do not meet give an inverted result, which isEmpty reports: spans 0 to 10 and 20
// to 30 yield left 20, right 10.
NativeRect NativeRect::intersection(const NativeRect& other) const
{
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
}

// Without the empty checks, a default rectangle would stretch the union to (0, 0).
NativeRect NativeRect::unionWith(const NativeRect& other) const
{
    if (other.isEmpty())
        return *this;
    if (isEmpty())
        return other;
    return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
}

} // namespace zevo::platform
